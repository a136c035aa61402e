/*
 * Tests the plug-in's hidden window, the target of the message center's notifications and of the
 * retry timer. Each test builds a PluginHarness page and posts or sends window messages, either
 * directly or through NotificationSender and FakeMessageCenter. It then pumps with
 * FakeMessageCenter::PumpPending and checks the instance's recorded effects: ensureCalls for retry
 * looks, the fake's pageCalls for page functions, and the acknowledged section handles. The tests
 * cover timer ids, waiting for the page, teardown with messages still queued, messages from other
 * threads that close windows or end loops, and acknowledgement even when nothing reads the block.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "controller/hidden_window.h"
#include "controller/tests/notification_sender.h"
#include "fake_message_center.h"
#include "link/transport.h"
#include "script/tests/plugin_harness.h"

namespace {

// The only timer id the hidden window treats as the retry; any other id is ignored.
constexpr UINT_PTR kRetryTimer = 1;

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
    // ensureCalls records each look's force flag; the timer looks unforced.
    EXPECT_EQ(page.plugin.ensureCalls, std::vector<bool>{false});
    // KillTimer failing shows the timer was killed after the look, so the re-arm inside onEnsure
    // did not survive.
    EXPECT_FALSE(KillTimer(hidden, kRetryTimer));   // already gone
}

TEST(HiddenWindow, RetryTimerWaitsUntilThePageAndItsWindowAreThere) {
    // Two states in which the look is put off: no scriptable object yet, and a scriptable object
    // whose browser window was taken away.
    for (bool withScriptObject : {false, true}) {
        SCOPED_TRACE(withScriptObject ? "browser window taken away" : "no scriptable object yet");
        PluginHarness page(withScriptObject);
        if (withScriptObject) {
            NPWindow none = {};
            // A zero-filled NPWindow stands for the browser taking the window away.
            page.plugin.SetWindow(&none);
        }
        HWND hidden = page.plugin.hiddenWindow;
        ASSERT_NE(SetTimer(hidden, kRetryTimer, 3000, nullptr), 0u);
        SendMessageW(hidden, WM_TIMER, kRetryTimer, 0);
        EXPECT_TRUE(page.plugin.ensureCalls.empty());
        // KillTimer succeeding proves the timer was left armed rather than consumed.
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
    // All three messages are still queued when the window is destroyed, so none may reach the
    // instance once it is gone.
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
            // SMTO_BLOCK with a 5000 ms limit keeps a stuck receiver from hanging the thread
            // forever.
            SendMessageTimeoutW(hidden, m.message, m.wParam, 0, SMTO_BLOCK, 5000, &answer);
        }
        done = true;
    });
    bool quitSeen = false;
    // Messages sent from another thread are delivered only while this thread pumps, so the loop
    // must run until the other thread is done.
    while (!done) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A posted WM_QUIT would be seen here; none may get through.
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
    // Destroyed on its own thread, outside the instance's teardown.
    ASSERT_TRUE(DestroyWindow(hidden));
    EXPECT_EQ(page.plugin.hiddenWindow, nullptr);
    EXPECT_EQ(page.plugin.GetReceiverWindow(), nullptr);
    // The instance property is removed together with the window.
    EXPECT_EQ(GetPropW(hidden, L"ZezoDaduz_Instance"), nullptr);
}

// Teardown destroys only a window that is still the instance's own: not one whose handle the
// instance holds but that belongs to another instance, nor a window of another kind.
TEST(HiddenWindow, TeardownLeavesWindowsThatAreNotItsOwn) {
    RecordingPlugin other;
    NPWindow browserWindow = {};
    // The desktop window serves as a browser window, so the other instance creates its own hidden
    // window.
    browserWindow.window = GetDesktopWindow();
    other.SetWindow(&browserWindow);
    ASSERT_NE(other.hiddenWindow, nullptr);
    HWND stranger = CreateWindowExW(0, L"STATIC", L"stranger", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (HWND notOurs : {other.hiddenWindow, stranger}) {
        PluginHarness victim;
        HWND own = victim.plugin.hiddenWindow;
        // The instance now holds a handle to a window it did not create.
        victim.plugin.hiddenWindow = notOurs;   // a stale handle now naming another window
        victim.Destroy();
        EXPECT_TRUE(IsWindow(notOurs));
        // The harness's real window is destroyed by hand, since teardown skipped it.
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
    // The acknowledgement carries back the section handle that Post returned.
    EXPECT_EQ(sender.acknowledged, std::vector<uint32_t>{handle});
}

TEST(HiddenWindow, NotificationBeforeTheScriptableObjectIsLeftUnread) {
    PluginHarness page(false);
    page.fake.pageFunctions.insert("onNpOpenUrl");
    NotificationSender sender;
    ASSERT_NE(sender.Post(page.plugin.hiddenWindow, Message(L"OpenURL")), 0u);
    FakeMessageCenter::PumpPending();
    EXPECT_TRUE(page.fake.pageCalls.empty());
    // With no acknowledgement, the block is left to the sender.
    EXPECT_TRUE(sender.acknowledged.empty());
}

TEST(HiddenWindow, AcknowledgementWithoutAScriptableObjectStillClosesOurSection) {
    FakeMessageCenter center;
    PluginHarness page(false);
    const wchar_t text[] = L"<MessageCenter/>";
    // The length excludes the terminator: 17 wide characters are 34 bytes, minus 2 gives 32. The
    // sender is the hidden window, truncated to 32 bits as in the protocol.
    SendSharedBlock(sizeof text - 2, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page.plugin.hiddenWindow)),
                    center.window(), text);
    FakeMessageCenter::PumpPending();   // the center reads it and acknowledges to the hidden window
    ASSERT_EQ(center.blocks.size(), 1u);
    const std::wstring name = L"WY_IPC_FILEMAPPING_MAPPING_" + std::to_wstring(center.blocks[0].sectionNumber);
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    // OpenFileMappingW failing means every handle to the section was closed once the
    // acknowledgement came back.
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
    // Registration blocks are cleared, so only blocks sent after teardown would count.
    center.blocks.clear();
    page.fake.onPageCall = [&](const PageCall&) {
        // The page call tears down the instance and drops its page reference while the
        // notification is still being handled.
        page.Destroy();
        page.DropPageReference();
    };
    NotificationSender sender;
    uint32_t handle = sender.Post(page.plugin.hiddenWindow, Message(L"OnMailReceived", L" SessionID='init'"));
    FakeMessageCenter::PumpPending();
    EXPECT_EQ(page.fake.pageCalls.size(), 1u);
    EXPECT_EQ(sender.acknowledged, std::vector<uint32_t>{handle});
    EXPECT_EQ(page.log.CountCategory("Deallocate"), 1);
    // After teardown, nothing more goes to the message center.
    EXPECT_TRUE(center.blocks.empty());
}

}  // namespace
