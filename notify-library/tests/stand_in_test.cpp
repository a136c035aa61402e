// The notification library stand-in: its two entries, found by their plain names.
#include <string>

#include <gtest/gtest.h>
#include <windows.h>
#include <shlwapi.h>

#include "controller/notify_library_api.h"
#include "tests/support/fake_message_center.h"

namespace {

// The folder of the running test program, where the built library and the recording program are
// copied from.
std::wstring BinFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    PathRemoveFileSpecW(buffer);
    return buffer;
}

// A temporary folder with the stand-in and, as message-center.exe, a program that records
// its command line.
class LibraryFolder {
public:
    // The process id in the folder name keeps parallel runs apart, and FALSE lets the copies
    // overwrite leftovers. library stays null when the load fails, which each test checks first.
    LibraryFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path = std::wstring(temp) + L"zezo-notify-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path.c_str(), nullptr);
        CopyFileW((BinFolder() + L"\\RizedoRuvo.dll").c_str(), Library().c_str(), FALSE);
        CopyFileW((BinFolder() + L"\\record_command_line.exe").c_str(), Program().c_str(), FALSE);
        library = LoadLibraryW(Library().c_str());
    }
    // The library is freed before its file is deleted, because a loaded module's file cannot be
    // deleted; the folder can only be removed once it is empty.
    ~LibraryFolder() {
        if (library) FreeLibrary(library);
        for (const std::wstring& file : {Library(), Program(), Recorded()}) DeleteFileW(file.c_str());
        RemoveDirectoryW(path.c_str());
    }
    std::wstring Library() const { return path + L"\\RizedoRuvo.dll"; }
    std::wstring Program() const { return path + L"\\message-center.exe"; }
    std::wstring Recorded() const { return path + L"\\command-line.txt"; }

    std::wstring path;
    HMODULE library = nullptr;
};

// Reads at most 4096 UTF-16 units in one call. Empty while the file does not exist yet, which the
// launch test takes as not yet recorded.
std::wstring ReadWholeFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    std::wstring text(4096, L'\0');
    DWORD read = 0;
    ReadFile(file, &text[0], static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    text.resize(read / sizeof(wchar_t));
    return text;
}

// Looks the entry up by its plain, undecorated name; the cast through void* turns FARPROC into the
// entry's pointer type, and the result is null when the library does not export that name.
template <typename F>
F Entry(HMODULE library, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

TEST(NotifyLibrary, WindowEntryReportsWhetherTheMessageCenterWindowExists) {
    LibraryFolder folder;
    ASSERT_NE(folder.library, nullptr);
    auto windowEntry = Entry<GetNotifyExeWndFunc>(folder.library, "GetUloNotifyExeWnd");
    ASSERT_NE(windowEntry, nullptr);
    // No message center window exists yet, so the entry returns 0.
    EXPECT_EQ(windowEntry(L"2.4.8.1268"), 0);
    {
        FakeMessageCenter center;
        EXPECT_EQ(windowEntry(L"2.4.8.1268"), reinterpret_cast<intptr_t>(center.window()));
    }
    // The fake's window went away with it at the end of the block.
    EXPECT_EQ(windowEntry(L"2.4.8.1268"), 0);
}

TEST(NotifyLibrary, LaunchEntryStartsTheProgramBesideItWithTheGivenArgumentsWithoutWaiting) {
    LibraryFolder folder;
    ASSERT_NE(folder.library, nullptr);
    auto launchEntry = Entry<LoadNotifyExeFunc>(folder.library, "LoadUloNotifyExeEx2");
    ASSERT_NE(launchEntry, nullptr);
    // Created before the launch so the recording program finds it by name and waits on it instead
    // of ending at once.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, L"ZezoNotifyLibraryTestRelease");
    ASSERT_NE(release, nullptr);

    const wchar_t arguments[] = L"\"-ChromePath:C:\\Program Files\\D\" -From:DadUdavoz";
    launchEntry(L"", L"1.0.0.1001", L"1.0.1.1001", L"2.4.8.1268", arguments, 0);
    // Once the program has recorded its command line, it is still running (it waits for the
    // release event): the entry returned without waiting for it.
    std::wstring recorded;
    // Up to 200 tries 50 ms apart, about 10 seconds.
    for (int i = 0; i < 200 && recorded.empty(); ++i) {
        Sleep(50);
        recorded = ReadWholeFile(folder.Recorded());
    }
    // The quoted program path comes first, then one space and the arguments exactly as given.
    EXPECT_EQ(recorded, L"\"" + folder.Program() + L"\" " + arguments);
    HANDLE alive = OpenMutexW(SYNCHRONIZE, FALSE, L"ZezoNotifyLibraryTestProgramAlive");
    EXPECT_NE(alive, nullptr);
    SetEvent(release);
    if (alive) {
        WaitForSingleObject(alive, 10000);  // abandoned when the program ends
        CloseHandle(alive);
    }
    CloseHandle(release);
}
