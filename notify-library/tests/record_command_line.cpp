// Stands in for message-center.exe in the library's tests: writes its command line (UTF-16)
// to command-line.txt beside itself, then keeps running until the test lets it go, so the
// test can tell that its starter did not wait for it.
#include <cwchar>
#include <string>

#include <windows.h>

int main() {
    wchar_t self[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    std::wstring path(self, length);
    path.resize(path.find_last_of(L'\\') + 1);
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, L"ZezoNotifyLibraryTestRelease");
    // Held until the program ends: while the test can open it, the program still runs.
    HANDLE alive = CreateMutexW(nullptr, TRUE, L"ZezoNotifyLibraryTestProgramAlive");

    std::wstring temp = path + L"command-line.tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(std::wcslen(line) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    // Appears complete or not at all.
    MoveFileW(temp.c_str(), (path + L"command-line.txt").c_str());

    if (release) {
        WaitForSingleObject(release, 20000);
        CloseHandle(release);
    }
    if (alive) CloseHandle(alive);
    return 0;
}
