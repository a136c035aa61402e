#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/hidden_window.h"
#include "controller/tests/notification_sender.h"
#include "fake_message_center.h"
#include "link/transport.h"
#include "script/tests/plugin_harness.h"

namespace {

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

TEST(HiddenWindow, MessagesAfterTeardownDoNothing) {
    PluginHarness page;
    page.fake.pageFunctions.insert("onNpOpenUrl");
    HWND hidden = page.plugin.hiddenWindow;
    page.Destroy();
    EXPECT_FALSE(IsWindow(hidden));
    // Whatever was still on its way to the window that is gone.
    EXPECT_EQ(HiddenWindowProc(hidden, WM_TIMER, kRetryTimer, 0), 0);
    EXPECT_EQ(HiddenWindowProc(hidden, kDataReady, 39169, 71999), 0);
    EXPECT_EQ(HiddenWindowProc(hidden, kAcknowledge, 0, 0), 0);
    EXPECT_TRUE(page.plugin.ensureCalls.empty());
    EXPECT_TRUE(page.fake.pageCalls.empty());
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
