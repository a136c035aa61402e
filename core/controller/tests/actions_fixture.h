// The fixture of the action tests: an instance, a recording notification library beside a
// stand-in plug-in file, the log, a manual clock and no browser path in the registry.
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "controller/launch_state.h"
#include "controller/tests/controller_fixture.h"

struct Action {
    const char* name;
    std::function<uint16_t(ZezoDaduzPlugin&)> run;
};
// Every action, for checks that hold for all of them.
inline const Action kActions[] = {
    {"MailAddAccout", [](ZezoDaduzPlugin& p) { return p.MailAddAccout(); }},
    {"MailSetting", [](ZezoDaduzPlugin& p) { return p.MailSetting(); }},
    {"MailRead", [](ZezoDaduzPlugin& p) { return p.MailRead(7); }},
    {"MailGetInfos(true)", [](ZezoDaduzPlugin& p) { return p.MailGetInfos(true); }},
    {"MailGetInfos(false)", [](ZezoDaduzPlugin& p) { return p.MailGetInfos(false); }},
};

// Whether timer 1 was armed on the window since the last look (and disarms it).
inline bool TimerArmed(HWND window) { return KillTimer(window, 1) != FALSE; }

class ActionsTest : public ::testing::Test {
protected:
    explicit ActionsTest(const std::wstring& library = BinFolder() + L"\\notify_recorder.dll")
        : folder(library) {}

    void SetUp() override {
        ProcessActionState() = ActionProcessState();
        plugin = std::make_unique<ZezoDaduzPlugin>();
    }
    void TearDown() override {
        plugin->UnInit(nullptr);
        plugin.reset();  // frees the library before its folder goes
    }

    // The recording library, loaded by the instance, with the message center reported as
    // given (-1: by its window title).
    RecorderReport Recorder(int presence = -1) {
        EXPECT_TRUE(plugin->LoadNotifyLibrary());
        RecorderReport report(plugin->notifyLibrary);
        report.Reset(presence);
        return report;
    }

    ScopedBrowserPath browserPath{std::nullopt};
    ManualClock clock{100000};
    InstallFolder folder;
    LogCapture log;
    std::unique_ptr<ZezoDaduzPlugin> plugin;
};

inline void ExpectLaunch(const RecordedLaunch& launch, const std::wstring& commandLine, int32_t mode) {
    EXPECT_EQ(launch.arguments[0], L"");
    EXPECT_EQ(launch.arguments[1], L"1.0.0.1001");
    EXPECT_EQ(launch.arguments[2], L"1.0.1.1001");
    EXPECT_EQ(launch.arguments[3], L"2.4.8.1268");
    EXPECT_EQ(launch.arguments[4], commandLine);
    EXPECT_EQ(launch.mode, mode);
}

