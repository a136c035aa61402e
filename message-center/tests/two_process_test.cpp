// The plug-in's link against message-center.exe in a process of its own: requests go out
// over the real transport from a window of this test, the stand-in's transcript shows what
// arrived, and notifications the stand-in is told to send reach this test's sink.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "control.h"
#include "link/account_records.h"
#include "link/message_center_client.h"
#include "link/message_center_request.h"
#include "link/message_readers.h"
#include "link/protocol.h"
#include "link/shared_section.h"
#include "link/transport.h"
#include "link_test_support.h"
#include "transcript.h"

namespace {

using ::testing::HasSubstr;

// Returns the directory of the running test executable, with its trailing separator;
// message-center.exe is expected to sit there.
std::wstring BinFolder() {
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L"\\/") + 1);
}

// Hands the client this test's window as the receiver, with an empty name.
class FakeDelegate : public SE_NOTIFY::ReceiverDelegate {
public:
    std::wstring GetReceiverName() override { return L""; }
    HWND GetReceiverWindow() override { return window; }
    HWND window = nullptr;
};

class TwoProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process ID plus the tick count keeps the folders of parallel or repeated runs apart.
        folder = std::wstring(temp) + L"zezo-mc-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(GetTickCount());
        CreateDirectoryW(folder.c_str(), nullptr);
        transcript = folder + L"\\transcript.txt";
        // A stand-in left over from an interrupted run would answer in place of ours.
        if (FindMessageCenterWindow(L"")) Run({L"--quit"});
        // Waits for any old instance to be gone before the test starts one of its own.
        ASSERT_TRUE(PumpUntil([] { return FindMessageCenterWindow(L"") == nullptr; }));
        delegate.window = plugin.handle();
        // Messages reaching the test window go through the real transport handler into sink, so
        // notifications arrive as the plug-in would receive them.
        plugin.handler = [this](UINT message, WPARAM wParam, LPARAM lParam) {
            return HandleTransportMessage(message, wParam, &sink, plugin.handle(), lParam);
        };
    }
    void TearDown() override {
        if (child) {
            Run({L"--quit"});
            if (WaitForSingleObject(child, 10000) != WAIT_OBJECT_0) TerminateProcess(child, 9);
            CloseHandle(child);
        }
        DeleteFileW(transcript.c_str());
        DeleteFileW((folder + L"\\accounts.txt").c_str());
        // The files are removed first because RemoveDirectoryW removes only an empty directory.
        RemoveDirectoryW(folder.c_str());
    }

    static std::wstring CommandLine(const std::vector<std::wstring>& arguments) {
        std::wstring line = L"\"" + BinFolder() + L"message-center.exe\"";
        // Each argument is wrapped in quotes, so an empty one survives as "" and one with spaces
        // stays whole.
        for (const std::wstring& argument : arguments) line += L" \"" + argument + L"\"";
        return line;
    }
    static HANDLE Launch(std::wstring line) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        std::wstring exe = BinFolder() + L"message-center.exe";
        // CreateProcessW may write to the command-line buffer, so it gets the writable copy passed
        // by value.
        if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return nullptr;
        // Only the process handle is kept; the thread handle is closed at once.
        CloseHandle(process.hThread);
        return process.hProcess;
    }
    // Starts the stand-in with a raw command line; waits for its window.
    void StartWith(const std::wstring& line) {
        child = Launch(line);
        ASSERT_NE(child, nullptr);
        ASSERT_TRUE(PumpUntil([] { return FindMessageCenterWindow(L"") != nullptr; }));
    }
    void Start() { StartWith(CommandLine({L"--transcript", transcript, L"--lifetime", L"120"})); }
    // A second invocation (--send, --quit); its exit status.
    static DWORD Run(const std::vector<std::wstring>& arguments) {
        HANDLE process = Launch(CommandLine(arguments));
        if (!process) return 1000;
        DWORD status = 1001;
        // Its notification is posted to this thread's window: keep pumping while it runs.
        PumpUntil([&] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; });
        GetExitCodeProcess(process, &status);
        CloseHandle(process);
        return status;
    }
    std::vector<TranscriptEntry> WaitForTranscript(size_t count) {
        std::vector<TranscriptEntry> entries;
        PumpUntil([&] {
            // Rereads the whole file on each poll. ReadTranscript leaves out a last line without
            // LF, so a line still being written is never counted.
            entries = ReadTranscript(transcript);
            return entries.size() >= count;
        });
        // If PumpUntil gives up first, fewer entries come back, and the caller's size assertion
        // reports it.
        return entries;
    }
    std::wstring ExpectedEnvelope(const wchar_t* action, const std::wstring& extra, const std::wstring& data) {
        // The plug-in window's 32-bit value is the sender handle the client is expected to put in
        // each request.
        MessageCenterRequest request(L"", static_cast<int32_t>(plugin.value()));
        request.kind = kKindWebMail;
        request.action = action;
        request.extraAttributes = extra;
        request.data = data;
        return ComposeMessage(request);
    }

    std::wstring folder, transcript;
    HANDLE child = nullptr;
    RecordingSink sink;
    FakeDelegate delegate;
    TestWindow plugin;  // last: destroyed before what its handler touches
};

TEST_F(TwoProcessTest, RequestsArriveByteForByteAndAreAcknowledged) {
    Start();
    // Taken as a baseline, so the final check counts only sections opened during this test.
    size_t outstanding = OutstandingSectionCount();
    MessageCenterClient client;
    // Register sends RegisterNotify and RegisterInterface, the first two of the three expected
    // blocks.
    client.Register(&delegate);
    // The session ID holds each character that XML escaping changes, and the expected envelope
    // shows each one as an entity.
    client.ReportOpenURLResult(L"a'b\"<c>&", 7);
    std::vector<TranscriptEntry> entries = WaitForTranscript(3);
    ASSERT_EQ(entries.size(), 3u);
    const std::wstring expected[] = {
        ExpectedEnvelope(L"RegisterNotify", L"", L"<Data>OnMailReceived,OnAccountChanged</Data>"),
        ExpectedEnvelope(L"RegisterInterface", L" SessionID='init'", L"<Data>OpenURL,AutoLoginWebForm,AutoLoginURL</Data>"),
        ExpectedEnvelope(L"OpenURLResult", L" SessionID='a&apos;b&quot;&lt;c&gt;&amp;' FrameID='7'", L""),
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].kind, kTranscriptReceived);
        EXPECT_EQ(entries[i].text, expected[i]);
        EXPECT_EQ(entries[i].window, plugin.value());
        // The payload length counts UTF-16 bytes: a 50-character envelope gives 100.
        EXPECT_EQ(entries[i].payloadLength, 2 * expected[i].size());
        EXPECT_GE(entries[i].sectionSize, 2 * expected[i].size() + 12);
    }
    // Every acknowledgement came back and closed its section.
    EXPECT_TRUE(PumpUntil([&] { return OutstandingSectionCount() == outstanding; }));
}

TEST_F(TwoProcessTest, AnswersTheAccountListFromTheAccountsFile) {
    std::wstring accounts = folder + L"\\accounts.txt";
    FILE* file = _wfopen(accounts.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    // The file holds a comment line, a full record with a non-ASCII email, and a record with only
    // ID and email whose characters must be escaped in the answer.
    std::fputs("# id\temail\tnew\ticon\n7\t\xE4\xB8\xAD@example.cn\t4\t1\n8\tx&y<z>@example.com\n", file);
    std::fclose(file);
    StartWith(CommandLine({L"--transcript", transcript, L"--accounts", accounts, L"--lifetime", L"120"}));

    std::vector<std::vector<std::wstring>> seen;
    // Runs for each notification the sink receives and collects ID, email and new count for each
    // account.
    sink.inspect = [&](TiXmlHandle root) {
        AccountRecordList records;
        ParseAccountList(root, records);
        std::vector<std::wstring> fields;
        for (auto* record : records) fields.push_back(record->ID + L"|" + record->Email + L"|" + record->NewCount);
        DestroyAccountRecords(records);
        seen.push_back(fields);
    };
    MessageCenterClient client;
    client.Register(&delegate);
    client.GetAccountList();
    ASSERT_TRUE(PumpUntil([&] { return !sink.calls.empty(); }));
    EXPECT_EQ(sink.calls[0].actionName, L"Mail_GetAccountListResult");
    // The second account has no NewCount, so its string ends with an empty field after the last
    // bar.
    EXPECT_EQ(seen[0], (std::vector<std::wstring>{L"7|\u4e2d@example.cn|4", L"8|x&y<z>@example.com|"}));
}

TEST_F(TwoProcessTest, SendsTheNotificationsItIsToldTo) {
    Start();
    EXPECT_EQ(Run({L"--send", L"OpenURL"}), static_cast<DWORD>(kExitNoSender));
    MessageCenterClient client;
    client.Register(&delegate);
    WaitForTranscript(2);

    struct Seen {
        std::wstring session, url, frame, openType, data;
        size_t accounts = 0;
    };
    std::vector<Seen> seen;
    sink.inspect = [&](TiXmlHandle root) {
        Seen s{ReadActionAttribute(root, "SessionID"), ReadActionAttribute(root, "URL"),
               ReadActionAttribute(root, "FrameID"), ReadActionAttribute(root, "OpenType"), ReadDataText(root)};
        AccountRecordList records;
        ParseAccountList(root, records);
        s.accounts = records.size();
        DestroyAccountRecords(records);
        seen.push_back(s);
    };
    // Values containing an apostrophe, an angle bracket or an ampersand must reach the sink
    // unescaped.
    EXPECT_EQ(Run({L"--send", L"OpenURL", L"--session-id", L"s'1<", L"--url", L"http://x/?a=1&b=2", L"--frame-id",
                   L"7", L"--open-type", L"2"}),
              0u);
    EXPECT_EQ(Run({L"--send", L"AutoLoginWebForm", L"--data", L"user=a&pass=<b>"}), 0u);
    EXPECT_EQ(Run({L"--send", L"OnMailReceived"}), 0u);
    // The equals form of --send must also work through the hand-over.
    EXPECT_EQ(Run({L"--send=OnSysRestart"}), 0u);
    ASSERT_TRUE(PumpUntil([&] { return sink.calls.size() >= 4; }));
    // Exactly four, because the rejected first send delivered nothing.
    ASSERT_EQ(sink.calls.size(), 4u);
    EXPECT_EQ(sink.calls[0].actionName, L"OpenURL");
    EXPECT_EQ(seen[0].session, L"s'1<");
    EXPECT_EQ(seen[0].url, L"http://x/?a=1&b=2");
    EXPECT_EQ(seen[0].frame, L"7");
    EXPECT_EQ(seen[0].openType, L"2");
    EXPECT_EQ(sink.calls[1].actionName, L"AutoLoginWebForm");
    EXPECT_EQ(seen[1].data, L"user=a&pass=<b>");
    EXPECT_EQ(sink.calls[2].actionName, L"OnMailReceived");
    // With --accounts given neither to this command nor at start, OnMailReceived carries the
    // samples.
    EXPECT_EQ(seen[2].accounts, 3u);  // the sample accounts
    EXPECT_EQ(sink.calls[3].actionName, L"OnSysRestart");
    EXPECT_EQ(sink.calls[3].window, plugin.handle());

    std::vector<TranscriptEntry> entries = WaitForTranscript(6);
    // Two received registrations and four sent notifications make six lines. Acknowledgement lines
    // can add more, so only a lower bound is checked.
    ASSERT_GE(entries.size(), 6u);
    // Index 2 is the first sent notification, OpenURL, because the failed send wrote no line.
    EXPECT_EQ(entries[2].kind, kTranscriptSent);
    EXPECT_EQ(entries[2].window, plugin.value());
    EXPECT_THAT(entries[2].text, HasSubstr(L"<Action Name='OpenURL' SessionID='s&apos;1&lt;'"));
}

TEST_F(TwoProcessTest, StartedLikeTheNotificationLibraryStartsIt) {
    // Arguments of its own are ignored; the transcript path comes from the environment.
    SetEnvironmentVariableW(L"ZEZO_MC_TRANSCRIPT", transcript.c_str());
    SetEnvironmentVariableW(L"ZEZO_MC_LIFETIME", L"120");
    StartWith(L"\"" + BinFolder() + L"message-center.exe\" \"-ChromePath:C:\\x\\y.exe\" -From:DadUdavoz");
    // Cleared right after the launch, so later tests in this process start without them.
    SetEnvironmentVariableW(L"ZEZO_MC_TRANSCRIPT", nullptr);
    SetEnvironmentVariableW(L"ZEZO_MC_LIFETIME", nullptr);
    MessageCenterClient client;
    client.Register(&delegate);
    std::vector<TranscriptEntry> entries = WaitForTranscript(2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_THAT(entries[1].text, HasSubstr(L"<Action Name='RegisterInterface' SessionID='init'/>"));

    EXPECT_EQ(Run({L"--quit"}), 0u);
    EXPECT_EQ(WaitForSingleObject(child, 10000), WAIT_OBJECT_0);
    // Once the instance has exited, a send finds no window and reports kExitNotRunning.
    EXPECT_EQ(Run({L"--send", L"OpenURL"}), static_cast<DWORD>(kExitNotRunning));
}

}  // namespace
