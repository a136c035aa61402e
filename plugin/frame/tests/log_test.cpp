// Log lines: nothing without a sink; the exact format with one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/log.h"
#include "frame/tests/file_contents.h"

TEST(Log, WithoutSinkNothingIsWritten) {
    AttachLogSink(nullptr);
    // Writing repeatedly changes nothing: without a sink, each call reports false.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(WriteLog("msg", "ZezoDaduzPlugin Init"));
}

TEST(Log, LineFormat) {
    SYSTEMTIME time = {};
    time.wHour = 9;
    time.wMinute = 5;
    time.wSecond = 3;
    time.wMilliseconds = 7;
    // Hours, minutes and seconds are padded to two digits and milliseconds to three, so 9:5:3.7
    // becomes "[09:05:03 007]". The bracketed category and the text follow, ending in a bare "\n".
    EXPECT_EQ(FormatLogLine(time, "msg", "ZezoDaduzPlugin Init"),
              "[09:05:03 007] [msg] ZezoDaduzPlugin Init\n");
}

TEST(Log, SinkGetsEachLineFlushed) {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // With 0 as its unique value, GetTempFileNameW creates an empty file under a fresh name, which
    // _wfopen then reopens for writing.
    GetTempFileNameW(folder, L"zlg", 0, path);
    std::FILE* sink = _wfopen(path, L"wb");
    ASSERT_NE(sink, nullptr);
    AttachLogSink(sink);
    EXPECT_TRUE(WriteLog("error", "missing dll file"));

    // A second reader sees the line while the sink is still open: it was flushed.
    std::FILE* reader = _wfopen(path, L"rb");
    ASSERT_NE(reader, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, reader), nullptr);
    std::fclose(reader);
    AttachLogSink(nullptr);
    DeleteFileW(path);

    std::string text(line);
    // A sink opened in binary mode receives the line exactly as formatted, with a bare "\n".
    ASSERT_EQ(text.size(), std::string("[hh:mm:ss mmm] [error] missing dll file\n").size());
    EXPECT_EQ(text.substr(14), " [error] missing dll file\n");
    // In "[hh:mm:ss mmm]", positions 1–2, 4–5, 7–8 and 10–12 hold digits. Positions 0, 3, 6, 9 and
    // 13 hold the brackets, colons and space checked next.
    for (size_t digit : {1u, 2u, 4u, 5u, 7u, 8u, 10u, 11u, 12u}) EXPECT_TRUE(isdigit(text[digit]));
    EXPECT_EQ(text.substr(0, 1) + text[3] + text[6] + text[9] + text[13], "[:: ]");
}

namespace {

std::wstring TempLogPath() {
    wchar_t folder[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    GetTempFileNameW(folder, L"zlg", 0, path);
    return path;
}

}  // namespace

TEST(Log, LinesGoToTheSinkAttachedAtTheTimeOnly) {
    const std::wstring first = TempLogPath(), second = TempLogPath();
    AttachLogSink(_wfopen(first.c_str(), L"wb"));
    EXPECT_TRUE(WriteLog("Msg", "one"));
    AttachLogSink(_wfopen(second.c_str(), L"wb"));   // closes the first
    EXPECT_TRUE(WriteLog("Msg", "two"));
    AttachLogSink(nullptr);
    // After detaching, the write reports false, and "three" reaches neither file.
    EXPECT_FALSE(WriteLog("Msg", "three"));

    const std::string firstText = FileContents(first), secondText = FileContents(second);
    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
    // Each file holds exactly one line, so a line goes only to the sink attached when it was
    // written.
    ASSERT_EQ(firstText.size(), std::string("[hh:mm:ss mmm] [Msg] one\n").size()) << firstText;
    EXPECT_EQ(firstText.substr(14), " [Msg] one\n");
    ASSERT_EQ(secondText.size(), std::string("[hh:mm:ss mmm] [Msg] two\n").size()) << secondText;
    EXPECT_EQ(secondText.substr(14), " [Msg] two\n");
}
