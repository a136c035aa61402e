// The field log's file: its name, and that it exists only when its folder does and can take it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame/log.h"
#include "frame/tests/file_contents.h"
#include "frame/log_sink.h"

namespace {

// A fresh, empty folder under the temporary folder, removed again with what the test left.
class ScratchFolder {
public:
    // The process id in the folder name keeps concurrent test processes apart. Clean runs first to
    // remove anything left by an earlier run that had the same id.
    ScratchFolder() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"zezo-log-sink-" + std::to_wstring(GetCurrentProcessId());
        Clean();
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // The sink is detached before the tree is removed, because the folder holds the field log's
    // file.
    ~ScratchFolder() {
        AttachLogSink(nullptr);
        Clean();
    }
    const std::wstring& path() const { return path_; }

private:
    void Clean() { RemoveTree(path_); }
    // The removal is depth-first: files are deleted and subfolders emptied recursively, and only
    // then is the folder removed, since RemoveDirectoryW removes only empty folders. Skipping "."
    // and ".." keeps the walk from recursing into the folder itself or its parent.
    static void RemoveTree(const std::wstring& path) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                std::wstring full = path + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(full);
                else DeleteFileW(full.c_str());
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(path.c_str());
    }
    std::wstring path_;
};

// This builds the name the tests expect for today's file, from the local date and this process's
// id.
std::wstring TodaysFileName(const std::wstring& folder) {
    SYSTEMTIME today;
    GetLocalTime(&today);
    wchar_t name[MAX_PATH];
    EXPECT_TRUE(FieldLogFileName(folder.c_str(), today, GetCurrentProcessId(), name, MAX_PATH));
    return name;
}

// GetFileAttributesW fails only for a missing path, so both a file and a folder count as existing.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(FieldLogFileName, FolderNameDateAndProcessId) {
    struct Case {
        WORD year, month, day;
        DWORD processId;
        const wchar_t* expected;
    };
    // Month and day are padded to two digits, so 2027, 1, 5 gives 20270105. The process id is
    // written unpadded in decimal, from 8 up to the largest DWORD, 4294967295.
    const Case cases[] = {
        {2026, 12, 12, 4242, L"C:\\Log\\ZezoDaduz_20261212_4242.log"},
        {2027, 1, 5, 8, L"C:\\Log\\ZezoDaduz_20270105_8.log"},
        {2027, 1, 5, 4294967295u, L"C:\\Log\\ZezoDaduz_20270105_4294967295.log"},
    };
    for (const Case& c : cases) {
        SYSTEMTIME date = {};
        date.wYear = c.year;
        date.wMonth = c.month;
        date.wDay = c.day;
        wchar_t name[MAX_PATH];
        ASSERT_TRUE(FieldLogFileName(kFieldLogFolder, date, c.processId, name, MAX_PATH));
        EXPECT_EQ(std::wstring(name), c.expected);
    }
}

TEST(FieldLogFileName, TooLongForTheBufferIsRefused) {
    SYSTEMTIME date = {};
    date.wYear = 2026;
    date.wMonth = 12;
    date.wDay = 12;
    // The value counts the name plus its terminator. A buffer of exactly that size succeeds, while
    // one character less is refused and leaves an empty string.
    const size_t fits = std::wstring(L"C:\\Log\\ZezoDaduz_20261212_7.log").size() + 1;
    wchar_t name[64];
    EXPECT_TRUE(FieldLogFileName(kFieldLogFolder, date, 7, name, fits));
    EXPECT_FALSE(FieldLogFileName(kFieldLogFolder, date, 7, name, fits - 1));
    EXPECT_EQ(name[0], L'\0');
}

TEST(FieldLog, OpensTodaysFileInAnExistingFolder) {
    ScratchFolder folder;
    ASSERT_TRUE(OpenFieldLog(folder.path().c_str()));
    EXPECT_TRUE(WriteLog("msg", "ZezoDaduzPlugin Init"));
    EXPECT_TRUE(WriteLog("msg", "ZezoDaduzPlugin UnInit"));
    AttachLogSink(nullptr);

    std::string text = FileContents(TodaysFileName(folder.path()));
    // Each file line is a 14-character stamp, the text and "\r\n". The UnInit line is two
    // characters longer than the Init line, hence twice the Init length plus 2.
    ASSERT_EQ(text.size(), 2 * std::string("[hh:mm:ss mmm] [msg] ZezoDaduzPlugin Init\r\n").size() + 2);
    // Offset 14 skips the first stamp. The 30 characters span the rest of the first line and the
    // "[" that opens the second one.
    EXPECT_EQ(text.substr(14, 30), " [msg] ZezoDaduzPlugin Init\r\n[");
    EXPECT_EQ(text.substr(text.size() - 31), " [msg] ZezoDaduzPlugin UnInit\r\n");
}

TEST(FieldLog, ReopeningAppends) {
    ScratchFolder folder;
    ASSERT_TRUE(OpenFieldLog(folder.path().c_str()));
    EXPECT_TRUE(WriteLog("Msg", "first process"));
    // A second open on the same day and in the same process targets the same file name. Finding
    // both lines shows that opening appends rather than truncates.
    ASSERT_TRUE(OpenFieldLog(folder.path().c_str()));
    EXPECT_TRUE(WriteLog("Msg", "second process"));
    AttachLogSink(nullptr);

    std::string text = FileContents(TodaysFileName(folder.path()));
    EXPECT_NE(text.find("[Msg] first process\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Msg] second process\r\n"), std::string::npos) << text;
}

// Without a usable folder there is no sink, nothing is made, and logging stays harmless.
TEST(FieldLog, NoSinkWithoutAUsableFolder) {
    enum Setup { kNoFolder, kFileInPlaceOfFolder, kFolderInPlaceOfFile };
    for (Setup setup : {kNoFolder, kFileInPlaceOfFolder, kFolderInPlaceOfFile}) {
        SCOPED_TRACE(setup);
        ScratchFolder scratch;
        std::wstring folder = scratch.path() + L"\\Log";
        if (setup == kFileInPlaceOfFolder) {
            std::FILE* file = _wfopen(folder.c_str(), L"wb");
            ASSERT_NE(file, nullptr);
            std::fclose(file);
        } else if (setup == kFolderInPlaceOfFile) {
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            // The day's file cannot be opened: a folder already has its name.
            ASSERT_TRUE(CreateDirectoryW(TodaysFileName(folder).c_str(), nullptr));
        }
        // Any sink left attached from before is dropped, so a successful WriteLog could come only
        // from OpenFieldLog.
        AttachLogSink(nullptr);
        // In every setup the open fails and a later WriteLog reports false. In the no-folder case
        // the folder is not created either.
        EXPECT_FALSE(OpenFieldLog(folder.c_str()));
        EXPECT_FALSE(WriteLog("msg", "ZezoDaduzPlugin Init"));
        if (setup == kNoFolder) EXPECT_FALSE(Exists(folder));
    }
    EXPECT_FALSE(OpenFieldLog(nullptr));
}
