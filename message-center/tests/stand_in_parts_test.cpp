// The stand-in's own pieces: command line, accounts file, transcript lines, notifications.
#include <gtest/gtest.h>

#include "accounts.h"
#include "control.h"
#include "link/received_message.h"
#include "notification.h"
#include "options.h"
#include "transcript.h"

namespace {

// The notification library's own arguments, an unknown --bogus and a value-taking name at the end
// all leave the command as Serve.
TEST(StandInOptions, UnknownArgumentsAreIgnored) {
    StandInOptions options =
        ParseOptions({L"-ChromePath:C:\\x\\y.exe", L"-From:DadUdavoz", L"--transcript", L"t.txt", L"--bogus",
                      L"--lifetime=30", L"--accounts"});
    EXPECT_EQ(options.command, StandInCommand::Serve);
    EXPECT_EQ(options.transcriptPath.value_or(L""), L"t.txt");
    EXPECT_EQ(options.lifetimeSeconds, 30u);
    EXPECT_FALSE(options.accountsPath);  // no value followed it
}

TEST(StandInOptions, SendCarriesItsFields) {
    StandInOptions options = ParseOptions({L"--send", L"OpenURL", L"--session-id", L"s", L"--url=u", L"--frame-id",
                                           L"3", L"--open-type", L"x", L"--data", L""});
    EXPECT_EQ(options.command, StandInCommand::Send);
    EXPECT_EQ(options.name, L"OpenURL");
    EXPECT_EQ(options.sessionId.value_or(L"?"), L"s");
    EXPECT_EQ(options.url.value_or(L"?"), L"u");
    EXPECT_EQ(options.frameId.value_or(L"?"), L"3");
    EXPECT_EQ(options.openType.value_or(L"?"), L"x");
    EXPECT_EQ(options.data.value_or(L"?"), L"");
    EXPECT_EQ(ParseOptions({L"--quit"}).command, StandInCommand::Quit);
    // Help given after --send still wins.
    EXPECT_EQ(ParseOptions({L"--send", L"A", L"--help"}).command, StandInCommand::Help);
    // Zero is outside 1 to 86400, so the default stays.
    EXPECT_EQ(ParseOptions({L"--lifetime", L"0"}).lifetimeSeconds, 600u);
}

TEST(StandInControl, ArgumentsSurviveTheHandOver) {
    // An empty argument and one containing a space must both come back as separate, unchanged
    // elements.
    std::vector<std::wstring> arguments = {L"--send", L"X", L"--data", L"", L"a b"};
    std::wstring packed = PackArguments(arguments);
    EXPECT_EQ(UnpackArguments(packed.data(), packed.size()), arguments);
}

TEST(StandInAccounts, ParsesLinesAndLeavesOutMissingFields) {
    // Covers a byte-order mark, a comment line, CRLF and LF endings, a blank line, and a second
    // record that has only ID and email.
    auto accounts = ParseAccounts("\xEF\xBB\xBF# comment\r\n1\ta@x\t3\t0\r\n\n2\t\xE4\xB8\xAD@x\n");
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(accounts[0].iconIndex.value_or(L"?"), L"0");
    EXPECT_EQ(accounts[1].email.value_or(L"?"), L"\u4e2d@x");
    // A missing field stays unset rather than becoming empty.
    EXPECT_FALSE(accounts[1].newCount);
}

TEST(StandInTranscript, LinesReadBackExactly) {
    TranscriptEntry entry;
    entry.kind = kTranscriptReceived;
    // A negative section number and a window value above 0x7FFFFFFF check that both signed and
    // unsigned fields round-trip.
    entry.sectionNumber = -5;
    entry.window = 0x80000010u;
    entry.sectionSize = 4096;
    entry.payloadLength = 22;
    // Mixes a real tab, a literal backslash followed by n, CRLF and a non-ASCII character, which
    // the escaping must keep apart.
    entry.text = L"a\tb\\n\r\n\u4e2d";
    TranscriptEntry back;
    ASSERT_TRUE(ParseTranscriptLine(FormatTranscriptLine(entry), back));
    EXPECT_EQ(back.kind, entry.kind);
    EXPECT_EQ(back.sectionNumber, -5);
    EXPECT_EQ(back.window, 0x80000010u);
    EXPECT_EQ(back.sectionSize, 4096u);
    EXPECT_EQ(back.payloadLength, 22u);
    EXPECT_EQ(back.text, entry.text);
    // A line with three fields instead of six is refused.
    EXPECT_FALSE(ParseTranscriptLine("received\t1\t2", back));
}

TEST(StandInNotification, AlwaysWellFormed) {
    Notification notification;
    // An apostrophe, a double quote, an angle bracket, an ampersand and a closing Data tag must
    // all be escaped for the document to parse.
    notification.name = L"A'<";
    notification.sessionId = L"\"&";
    notification.data = L"</Data>";
    ReceivedMessage message(ComposeNotification(notification, -2));
    ASSERT_TRUE(message.parsed());
    EXPECT_EQ(message.actionName(), L"A'<");
    notification.accounts = DefaultAccounts();
    // The account-list form must be well-formed too, with the same name and session ID.
    EXPECT_TRUE(ReceivedMessage(ComposeNotification(notification, 1)).parsed());
}

}  // namespace
