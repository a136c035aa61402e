// The actions while the message center runs: registration once per message-center window,
// then the request itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controller/tests/actions_fixture.h"
#include "link/protocol.h"
#include "link/shared_section.h"
#include "tests/support/fake_message_center.h"

using ::testing::ElementsAre;

class PresentMessageCenterTest : public ActionsTest {
protected:
    std::vector<std::wstring> Sent(size_t count) {
        EXPECT_TRUE(center->WaitForBlocks(count));
        FakeMessageCenter::PumpPending();
        return center->ActionNames();
    }
    std::unique_ptr<FakeMessageCenter> center = std::make_unique<FakeMessageCenter>();
};

TEST_F(PresentMessageCenterTest, RegistersOnceThenSendsEachRequest) {
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder();
    EXPECT_EQ(plugin->MailRead(7), 0);
    EXPECT_THAT(Sent(3), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_Login"));
    EXPECT_EQ(plugin->lastMessageCenterWindow, center->window());

    EXPECT_EQ(plugin->MailSetting(), 0);
    EXPECT_EQ(plugin->MailAddAccout(), 0);
    EXPECT_EQ(plugin->MailGetInfos(false), 0);
    EXPECT_THAT(Sent(6), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_Login",
                                     L"Mail_ShowOptions", L"Mail_ShowAddAccount",
                                     L"Mail_GetAccountList"));
    EXPECT_TRUE(recorder.Launches().empty());
    EXPECT_FALSE(TimerArmed(plugin->hiddenWindow));
}

TEST_F(PresentMessageCenterTest, RestartedMessageCenterIsRegisteredWithAgain) {
    GiveHiddenWindow(*plugin);
    Recorder();
    EXPECT_EQ(plugin->MailSetting(), 0);
    EXPECT_EQ(Sent(3).size(), 3u);

    center.reset();
    center = std::make_unique<FakeMessageCenter>();
    EXPECT_EQ(plugin->MailSetting(), 0);
    EXPECT_THAT(Sent(3), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_ShowOptions"));
    EXPECT_EQ(plugin->lastMessageCenterWindow, center->window());
}

TEST_F(PresentMessageCenterTest, LookOnlyGetInfosRegistersWithANewWindow) {
    ProcessActionState().unforcedGetInfosCount = 1;
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder();
    EXPECT_EQ(plugin->MailGetInfos(false), 0);
    EXPECT_THAT(Sent(3), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_GetAccountList"));
    EXPECT_EQ(plugin->lastMessageCenterWindow, center->window());
    EXPECT_TRUE(recorder.Launches().empty());
}

// The registration needs the hidden window as the sender; before it exists nothing is sent,
// and the window is not taken as registered.
TEST_F(PresentMessageCenterTest, BeforeTheHiddenWindowExistsNothingIsSent) {
    RecorderReport recorder = Recorder();
    for (const Action& action : kActions) EXPECT_EQ(action.run(*plugin), 256) << action.name;
    FakeMessageCenter::PumpPending();
    EXPECT_TRUE(center->blocks.empty());
    EXPECT_EQ(plugin->lastMessageCenterWindow, nullptr);
    EXPECT_TRUE(recorder.Launches().empty());

    GiveHiddenWindow(*plugin);
    EXPECT_EQ(plugin->MailSetting(), 0);
    EXPECT_THAT(Sent(3), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_ShowOptions"));
}

// What the retry timer does 3000 ms after a launch: the same look, which now finds the
// message center and registers; the next action does not register again.
TEST_F(PresentMessageCenterTest, LookAfterALaunchRegistersOnceTheMessageCenterIsUp) {
    GiveHiddenWindow(*plugin);
    RecorderReport recorder = Recorder(0);
    EXPECT_EQ(plugin->MailAddAccout(), 256);
    EXPECT_EQ(recorder.Launches().size(), 1u);
    EXPECT_TRUE(TimerArmed(plugin->hiddenWindow));

    recorder.Reset(-1);
    clock.Advance(3000);
    EXPECT_EQ(plugin->EnsureMessageCenter(false), center->window());
    EXPECT_THAT(Sent(2), ElementsAre(L"RegisterNotify", L"RegisterInterface"));
    EXPECT_EQ(plugin->MailAddAccout(), 0);
    EXPECT_THAT(Sent(3), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_ShowAddAccount"));
    EXPECT_TRUE(recorder.Launches().empty());
    EXPECT_FALSE(TimerArmed(plugin->hiddenWindow));
}

// A window is taken as registered with only when both registrations were handed over: while
// no section can be made nothing goes out, the action reports 256, and the next action
// registers.
namespace {
HANDLE WINAPI FailCreation(HANDLE, LPSECURITY_ATTRIBUTES, DWORD, DWORD, DWORD, LPCWSTR) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}
}  // namespace

TEST_F(PresentMessageCenterTest, WindowIsRememberedOnlyWhenTheRegistrationWentOut) {
    GiveHiddenWindow(*plugin);
    Recorder();
    SetCreateSectionFunction(FailCreation);
    EXPECT_EQ(plugin->MailSetting(), 256);
    SetCreateSectionFunction(nullptr);
    EXPECT_EQ(plugin->lastMessageCenterWindow, nullptr);
    FakeMessageCenter::PumpPending();
    EXPECT_TRUE(center->blocks.empty());

    EXPECT_EQ(plugin->MailSetting(), 0);
    EXPECT_THAT(Sent(3), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_ShowOptions"));
    EXPECT_EQ(plugin->lastMessageCenterWindow, center->window());
}

// A message center that stops acknowledging, then ends: its sections no longer hold the
// instance back, and its successor is registered with.
TEST_F(PresentMessageCenterTest, SectionsOfAnEndedMessageCenterNoLongerCount) {
    GiveHiddenWindow(*plugin);
    Recorder();
    center->acknowledge = false;
    const auto sender = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(plugin->hiddenWindow));
    for (size_t i = 0; i < 2 * kMaxUnacknowledgedSections && plugin->MailSetting() == 0; ++i) {
    }
    EXPECT_EQ(OutstandingSectionCount(sender), kMaxUnacknowledgedSections);
    EXPECT_EQ(plugin->MailSetting(), 256);

    center.reset();
    center = std::make_unique<FakeMessageCenter>();
    EXPECT_EQ(plugin->MailSetting(), 0);
    EXPECT_THAT(Sent(3), ElementsAre(L"RegisterNotify", L"RegisterInterface", L"Mail_ShowOptions"));
    EXPECT_EQ(plugin->lastMessageCenterWindow, center->window());
    EXPECT_EQ(OutstandingSectionCount(sender), 0u);
}
