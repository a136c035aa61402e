// Stand-in for the maker's notification library "RizedoRuvo.dll": it tells whether the
// message center runs and starts it, and nothing more.
#include <string>

#include <windows.h>

#include "controller/notify_library_api.h"
#include "link/protocol.h"

namespace {

constexpr wchar_t kMessageCenterProgram[] = L"message-center.exe";

// The full path of message-center.exe beside this library's own file; empty when it does
// not fit.
std::wstring MessageCenterProgramPath() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&MessageCenterProgramPath), &self))
        return std::wstring();
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(self, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::wstring();  // cut short
    std::wstring path(buffer, length);
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return std::wstring();
    path.resize(slash + 1);
    return path + kMessageCenterProgram;
}

}  // namespace

extern "C" intptr_t __stdcall GetUloNotifyExeWnd(const wchar_t*) {
    return reinterpret_cast<intptr_t>(FindWindowW(nullptr, kMessageCenterTitle));
}

extern "C" void __stdcall LoadUloNotifyExeEx2(const wchar_t*, const wchar_t*, const wchar_t*,
                                              const wchar_t*, const wchar_t* commandLine,
                                              int32_t) {
    std::wstring program = MessageCenterProgramPath();
    if (program.empty()) return;
    // The program's own name comes first on a command line; what the caller gives are its
    // arguments. CreateProcessW may write into the command-line buffer, hence the copy.
    std::wstring line = L"\"" + program + L"\"";
    if (commandLine && *commandLine) line += L" " + std::wstring(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    // Started, not waited for: its window appears some time later.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// The declarations shared with the plug-in must match these definitions.
static_assert(sizeof(GetNotifyExeWndFunc) == sizeof(&GetUloNotifyExeWnd), "");
[[maybe_unused]] static const GetNotifyExeWndFunc kCheckWindowEntry = &GetUloNotifyExeWnd;
[[maybe_unused]] static const LoadNotifyExeFunc kCheckLaunchEntry = &LoadUloNotifyExeEx2;
