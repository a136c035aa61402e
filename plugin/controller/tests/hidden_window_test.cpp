#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "controller/hidden_window.h"
#include "fake_message_center.h"
#include "link/transport.h"
#include "script/tests/plugin_harness.h"

namespace {

constexpr UINT kDataReady = 40344;
constexpr UINT kAcknowledge = 40345;
constexpr UINT_PTR kRetryTimer = 1;

// The message center's side of one notification: a section holding the block, announced to
// the plug-in's hidden window, and a window that records the acknowledgements.
class NotificationSender {
public:
    NotificationSender() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &NotificationSender::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ZezoTestNotificationSender";
        RegisterClassW(&windowClass);   // fails harmlessly when already registered
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~NotificationSender() {
        DestroyWindow(window_);
        for (HANDLE section : sections_) CloseHandle(section);
    }

    // Writes the message into a fresh section and posts its number to the target window.
    // Returns the section handle that the acknowledgement must bring back.
    uint32_t Post(HWND target, const std::wstring& message) {
        static int32_t nextNumber = 71000;
        const int32_t number = nextNumber++;
        const std::wstring name = L"WY_IPC_FILEMAPPING_MAPPING_" + std::to_wstring(number);
        const uint32_t length = static_cast<uint32_t>(message.size() * 2);
        HANDLE section =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length + 12, name.c_str());
        if (!section) return 0;
        sections_.push_back(section);
        auto* view = static_cast<uint32_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, length + 12));
        if (!view) return 0;
        view[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_));
        view[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section));
        view[2] = length;
        memcpy(view + 3, message.data(), length);
        UnmapViewOfFile(view);
        PostMessageW(target, kDataReady, 39169, number);
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section));
    }

    std::vector<uint32_t> acknowledged;   // the handle values that came back

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<NotificationSender*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == kAcknowledge) {
            self->acknowledged.push_back(static_cast<uint32_t>(wParam));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
    std::vector<HANDLE> sections_;
};

std::wstring Message(const std::wstring& action, const std::wstring& attributes = L"") {
    return L"<MessageCenter Version='1.0' Kind='1'><Action Name='" + action + L"'" + attributes +
           L"/></MessageCenter>";
}

TEST(HiddenWindow, TimerWithAnotherIdIsNotTheRetry) {
    PluginHarness page;
    SendMessageW(page.plugin.hiddenWindow, WM_TIMER, 2, 0);
    EXPECT_TRUE(page.plugin.ensureCalls.empty());
}

TEST(HiddenWindow, RetryTimerLooksOnceAndStopsEvenWhenTheLookArmsItAgain) {
    PluginHarness page;
    HWND hidden = page.plugin.hiddenWindow;
    ASSERT_NE(SetTimer(hidden, kRetryTimer, 3000, nullptr), 0u);
    page.plugin.onEnsure = [&] { SetTimer(hidden, kRetryTimer, 3000, nullptr); };   // a failed look
    SendMessageW(hidden, WM_TIMER, kRetryTimer, 0);
    EXPECT_EQ(page.plugin.ensureCalls, std::vector<bool>{false});
    EXPECT_FALSE(KillTimer(hidden, kRetryTimer));   // already gone
}

TEST(HiddenWindow, RetryTimerWaitsUntilThePageAndItsWindowAreThere) {
    for (bool withScriptObject : {false, true}) {
        SCOPED_TRACE(withScriptObject ? "browser window taken away" : "no scriptable object yet");
        PluginHarness page(withScriptObject);
        if (withScriptObject) {
            NPWindow none = {};
            page.plugin.SetWindow(&none);
        }
        HWND hidden = page.plugin.hiddenWindow;
        ASSERT_NE(SetTimer(hidden, kRetryTimer, 3000, nullptr), 0u);
        SendMessageW(hidden, WM_TIMER, kRetryTimer, 0);
        EXPECT_TRUE(page.plugin.ensureCalls.empty());
        EXPECT_TRUE(KillTimer(hidden, kRetryTimer));   // still armed: it fires again later
    }
}

TEST(HiddenWindow, NothingQueuedForItReachesTheInstanceAfterTeardown) {
    PluginHarness page;
    page.fake.pageFunctions.insert("onNpOpenUrl");
    HWND hidden = page.plugin.hiddenWindow;
    NotificationSender sender;
    // On their way to the window when the page goes: the retry timer, a notification and an
    // acknowledgement.
    PostMessageW(hidden, WM_TIMER, kRetryTimer, 0);
    ASSERT_NE(sender.Post(hidden, Message(L"OpenURL", L" URL='http://a/'")), 0u);
    PostMessageW(hidden, kAcknowledge, 0, 0);
    page.Destroy();
    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_EQ(page.plugin.hiddenWindow, nullptr);
    FakeMessageCenter::PumpPending();
    EXPECT_TRUE(page.plugin.ensureCalls.empty());
    EXPECT_TRUE(page.fake.pageCalls.empty());
    EXPECT_TRUE(sender.acknowledged.empty());
}

// What anyone may post or send to a window to close it or to end the session or the
// thread's message loop. Only the instance ends its hidden window.
TEST(HiddenWindow, OthersCannotCloseItOrEndTheMessageLoop) {
    PluginHarness page;
    page.fake.pageFunctions.insert("onNpOpenUrl");
    HWND hidden = page.plugin.hiddenWindow;
    const struct {
        UINT message;
        WPARAM wParam;
    } hostile[] = {
        {WM_CLOSE, 0}, {WM_SYSCOMMAND, SC_CLOSE}, {WM_SYSCOMMAND, SC_CLOSE | 2}, {WM_QUIT, 0},
        {WM_QUERYENDSESSION, 0}, {WM_ENDSESSION, TRUE}, {WM_DESTROY, 0}, {WM_NCDESTROY, 0},
    };
    // From another thread, as from another process: each posted, then each sent.
    volatile bool done = false;
    std::thread other([&] {
        for (const auto& m : hostile) PostMessageW(hidden, m.message, m.wParam, 0);
        for (const auto& m : hostile) {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(hidden, m.message, m.wParam, 0, SMTO_BLOCK, 5000, &answer);
        }
        done = true;
    });
    bool quitSeen = false;
    while (!done) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) quitSeen = true;
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    other.join();
    FakeMessageCenter::PumpPending();

    EXPECT_FALSE(quitSeen) << "a posted WM_QUIT reached the message loop";
    ASSERT_TRUE(IsWindow(hidden));
    EXPECT_EQ(page.plugin.hiddenWindow, hidden);
    EXPECT_EQ(ZezoDaduzPlugin::FromWindow(hidden), &page.plugin);
    // And it still works: a notification reaches the page and is acknowledged.
    NotificationSender sender;
    uint32_t handle = sender.Post(hidden, Message(L"OpenURL", L" URL='http://a/'"));
    FakeMessageCenter::PumpPending();
    EXPECT_EQ(page.fake.pageCalls.size(), 1u);
    EXPECT_EQ(sender.acknowledged, std::vector<uint32_t>{handle});
}

// Destroyed by someone on its own thread: the instance forgets the handle at once, so that
// nothing uses it once it may name another window.
TEST(HiddenWindow, ItsRealDestructionClearsTheInstancesHandle) {
    PluginHarness page;
    HWND hidden = page.plugin.hiddenWindow;
    ASSERT_TRUE(DestroyWindow(hidden));
    EXPECT_EQ(page.plugin.hiddenWindow, nullptr);
    EXPECT_EQ(page.plugin.GetReceiverWindow(), nullptr);
    EXPECT_EQ(GetPropW(hidden, L"ZezoDaduz_Instance"), nullptr);
}

// Teardown destroys only a window that is still the instance's own: not one whose handle the
// instance holds but that belongs to another instance, nor a window of another kind.
TEST(HiddenWindow, TeardownLeavesWindowsThatAreNotItsOwn) {
    RecordingPlugin other;
    NPWindow browserWindow = {};
    browserWindow.window = GetDesktopWindow();
    other.SetWindow(&browserWindow);
    ASSERT_NE(other.hiddenWindow, nullptr);
    HWND stranger = CreateWindowExW(0, L"STATIC", L"stranger", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (HWND notOurs : {other.hiddenWindow, stranger}) {
        PluginHarness victim;
        HWND own = victim.plugin.hiddenWindow;
        victim.plugin.hiddenWindow = notOurs;   // a stale handle now naming another window
        victim.Destroy();
        EXPECT_TRUE(IsWindow(notOurs));
        DestroyWindow(own);
    }
    EXPECT_EQ(ZezoDaduzPlugin::FromWindow(other.hiddenWindow), &other);
    other.UnInit(nullptr);
    DestroyWindow(stranger);
}

TEST(HiddenWindow, NotificationReachesThePageAndIsAcknowledged) {
    PluginHarness page;
    page.fake.pageFunctions.insert("onNpOpenUrl");
    NotificationSender sender;
    uint32_t handle = sender.Post(page.plugin.hiddenWindow, Message(L"OpenURL", L" URL='http://a/' SessionID='s'"));
    ASSERT_NE(handle, 0u);
    FakeMessageCenter::PumpPending();
    ASSERT_EQ(page.fake.pageCalls.size(), 1u);
    EXPECT_EQ(page.fake.pageCalls[0].function, "onNpOpenUrl");
    EXPECT_EQ(sender.acknowledged, std::vector<uint32_t>{handle});
}

TEST(HiddenWindow, NotificationBeforeTheScriptableObjectIsLeftUnread) {
    PluginHarness page(false);
    page.fake.pageFunctions.insert("onNpOpenUrl");
    NotificationSender sender;
    ASSERT_NE(sender.Post(page.plugin.hiddenWindow, Message(L"OpenURL")), 0u);
    FakeMessageCenter::PumpPending();
    EXPECT_TRUE(page.fake.pageCalls.empty());
    EXPECT_TRUE(sender.acknowledged.empty());
}

TEST(HiddenWindow, AcknowledgementWithoutAScriptableObjectStillClosesOurSection) {
    FakeMessageCenter center;
    PluginHarness page(false);
    const wchar_t text[] = L"<MessageCenter/>";
    SendSharedBlock(sizeof text - 2, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page.plugin.hiddenWindow)),
                    center.window(), text);
    FakeMessageCenter::PumpPending();   // the center reads it and acknowledges to the hidden window
    ASSERT_EQ(center.blocks.size(), 1u);
    const std::wstring name = L"WY_IPC_FILEMAPPING_MAPPING_" + std::to_wstring(center.blocks[0].sectionNumber);
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    EXPECT_EQ(section, nullptr) << "the section outlived its acknowledgement";
    if (section) CloseHandle(section);
}

TEST(HiddenWindow, TeardownDuringANotificationStillAcknowledgesAndSendsNothingMore) {
    FakeMessageCenter center;
    PluginHarness page;
    page.fake.pageFunctions.insert("onNpGetMailInfo");
    page.plugin.messageCenter = center.window();
    page.plugin.client.Register(&page.plugin);
    FakeMessageCenter::PumpPending();
    center.blocks.clear();
    page.fake.onPageCall = [&](const PageCall&) {
        page.Destroy();
        page.DropPageReference();
    };
    NotificationSender sender;
    uint32_t handle = sender.Post(page.plugin.hiddenWindow, Message(L"OnMailReceived", L" SessionID='init'"));
    FakeMessageCenter::PumpPending();
    EXPECT_EQ(page.fake.pageCalls.size(), 1u);
    EXPECT_EQ(sender.acknowledged, std::vector<uint32_t>{handle});
    EXPECT_EQ(page.log.CountCategory("Deallocate"), 1);
    EXPECT_TRUE(center.blocks.empty());
}

}  // namespace
