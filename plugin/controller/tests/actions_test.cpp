// The actions while the message center is not running: the library missing or incomplete,
// the launch through the library, its throttle, and the retry timer.
#include <gtest/gtest.h>

#include <vector>

#include "controller/retry_timer.h"
#include "controller/tests/actions_fixture.h"

class MissingLibraryTest : public ActionsTest {
protected:
    MissingLibraryTest() : ActionsTest(std::wstring()) {}
};

TEST_F(MissingLibraryTest, EveryActionReports256AndLogsEachTimeWithoutATimer) {
    GiveHiddenWindow(*plugin);
    int calls = 0;
    for (const Action& action : kActions) {
        EXPECT_EQ(action.run(*plugin), 256) << action.name;
        ++calls;
        EXPECT_EQ(log.Count("error", "missing dll file"), calls) << action.name;
        EXPECT_FALSE(TimerArmed(plugin->hiddenWindow)) << action.name;
    }
    EXPECT_EQ(plugin->notifyLibrary, nullptr);
}

class LibraryWithoutWindowEntryTest : public ActionsTest {
protected:
    LibraryWithoutWindowEntryTest()
        : ActionsTest(BinFolder() + L"\\notify_recorder_without_window_entry.dll") {}
};

TEST_F(LibraryWithoutWindowEntryTest, FailsSilentlyThenAtOnceWithoutLoadingAgain) {
    GiveHiddenWindow(*plugin);
    EXPECT_EQ(plugin->MailSetting(), 256);
    HMODULE loaded = plugin->notifyLibrary;
    EXPECT_NE(loaded, nullptr);
    EXPECT_EQ(plugin->getNotifyExeWnd, nullptr);
    EXPECT_EQ(log.Count("error", "missing dll file") + log.Count("error", "untrusted dll file") +
                  log.Count("error", "failed to load the dll"),
              0);

    // Were the library looked for again, this folder (with no library) would be reported.
    InstallFolder empty;
    EXPECT_EQ(plugin->MailSetting(), 256);
    EXPECT_FALSE(plugin->LoadNotifyLibrary());
    EXPECT_EQ(plugin->notifyLibrary, loaded);
    EXPECT_EQ(log.Count("error", "missing dll file"), 0);
    EXPECT_FALSE(TimerArmed(plugin->hiddenWindow));
}

TEST_F(ActionsTest, AbsentMessageCenterIsStartedThroughTheLibraryAndLookedForAgainLater) {
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder();
    EXPECT_EQ(plugin->MailAddAccout(), 256);
    auto launches = recorder.Launches();
    ASSERT_EQ(launches.size(), 1u);
    ExpectLaunch(launches[0], L"-From:DadUdavoz", 0);
    EXPECT_TRUE(TimerArmed(plugin->hiddenWindow));
    EXPECT_EQ(log.Count("dadudavoz path", "not found in registry."), 1);
    EXPECT_EQ(plugin->lastMessageCenterWindow, nullptr);
}

TEST_F(ActionsTest, LaunchCarriesTheBrowserPathFromTheRegistry) {
    ScopedBrowserPath path(std::wstring(L"C:\\Dadudavoz\\Application"));
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder();
    EXPECT_EQ(plugin->MailRead(3), 256);
    auto launches = recorder.Launches();
    ASSERT_EQ(launches.size(), 1u);
    ExpectLaunch(launches[0], L"\"-ChromePath:C:\\Dadudavoz\\Application\" -From:DadUdavoz", 0);
}

TEST_F(ActionsTest, ThrottleHoldsBackASecondLaunchWithin500MsUnlessForced) {
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder();
    EXPECT_EQ(plugin->MailAddAccout(), 256);
    EXPECT_TRUE(TimerArmed(plugin->hiddenWindow));

    clock.Advance(200);
    EXPECT_EQ(plugin->MailSetting(), 256);
    EXPECT_EQ(recorder.Launches().size(), 1u);
    EXPECT_FALSE(TimerArmed(plugin->hiddenWindow));

    clock.Advance(200);
    EXPECT_EQ(plugin->MailGetInfos(true), 256);
    auto launches = recorder.Launches();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[1].mode, 2);
    EXPECT_TRUE(TimerArmed(plugin->hiddenWindow));

    // The forced launch restarted the period.
    clock.Advance(500);
    EXPECT_EQ(plugin->MailRead(1), 256);
    EXPECT_EQ(recorder.Launches().size(), 2u);
    clock.Advance(1);
    EXPECT_EQ(plugin->MailRead(1), 256);
    EXPECT_EQ(recorder.Launches().size(), 3u);
    // The registry is read on every call that finds no window, throttled or not.
    EXPECT_EQ(log.Count("dadudavoz path", "not found in registry."), 5);
}

TEST_F(ActionsTest, ThrottleIsSharedByAllInstancesOfTheProcess) {
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder();
    ZezoDaduzPlugin other;
    GiveHiddenWindow(other);
    EXPECT_EQ(plugin->MailAddAccout(), 256);
    clock.Advance(100);
    EXPECT_EQ(other.MailAddAccout(), 256);
    EXPECT_EQ(recorder.Launches().size(), 1u);  // both instances load the same module
    EXPECT_FALSE(TimerArmed(other.hiddenWindow));
    other.UnInit(nullptr);
}

TEST_F(ActionsTest, OnlyTheFirstUnforcedGetInfosInTheProcessMayStartTheMessageCenter) {
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder();
    EXPECT_EQ(plugin->MailGetInfos(false), 256);
    EXPECT_EQ(recorder.Launches().size(), 1u);
    EXPECT_TRUE(TimerArmed(plugin->hiddenWindow));

    clock.Advance(5000);
    int queries = recorder.WindowQueries();
    EXPECT_EQ(plugin->MailGetInfos(false), 256);
    EXPECT_EQ(recorder.WindowQueries(), queries + 1);  // it did look
    EXPECT_EQ(recorder.Launches().size(), 1u);
    EXPECT_FALSE(TimerArmed(plugin->hiddenWindow));

    EXPECT_EQ(plugin->MailGetInfos(true), 256);
    EXPECT_EQ(recorder.Launches().size(), 2u);
}

TEST_F(ActionsTest, ReportedPresentWithoutATitledWindowCountsAsAbsent) {
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder(1);
    EXPECT_EQ(plugin->MailSetting(), 256);
    EXPECT_EQ(recorder.Launches().size(), 1u);
    EXPECT_TRUE(TimerArmed(plugin->hiddenWindow));
}

// Without a hidden window nothing could look again; the launch is still requested so that a
// later request finds the message center running, but no timer is armed, not even one on no
// window at all (a thread timer that nothing would ever kill).
namespace {
std::vector<HWND> g_timerWindows;
UINT_PTR WINAPI RecordTimer(HWND window, UINT_PTR id, UINT, TIMERPROC) {
    g_timerWindows.push_back(window);
    return id;
}
}  // namespace

TEST_F(ActionsTest, WithoutHiddenWindowALaunchArmsNoTimer) {
    RecorderReport recorder = Recorder();
    g_timerWindows.clear();
    SetRetryTimerFunction(RecordTimer);
    EXPECT_EQ(plugin->MailAddAccout(), 256);
    EXPECT_EQ(recorder.Launches().size(), 1u);
    EXPECT_TRUE(g_timerWindows.empty());

    // The same launch with a hidden window arms its timer there: the recording sees it.
    GiveHiddenWindow(*plugin);
    EXPECT_EQ(plugin->MailGetInfos(true), 256);
    SetRetryTimerFunction(nullptr);
    EXPECT_EQ(recorder.Launches().size(), 2u);
    EXPECT_EQ(g_timerWindows, std::vector<HWND>{plugin->hiddenWindow});
}
