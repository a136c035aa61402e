/*
 * Starts other programs for a page, either waiting for them or not. Start resolves a relative
 * program to the host's own folder with ResolveCommandLine and HostFolder, then creates the
 * process and keeps only its handle. RunProgram waits on that handle through the EventLoop, so
 * window messages keep flowing, and terminates the process on a time limit or page end.
 * StartProgram closes the handle at once and lets the program run on.
 */
#include "child_process.h"

#include <windows.h>

namespace {

// Only a leading slash or a drive letter counts as absolute: "tools\a.exe" is relative, while
// "\a.exe" and "C:a.exe" are not. Empty text is not relative.
bool IsRelative(const std::wstring& program) {
    if (program.empty()) return false;
    if (program[0] == L'\\' || program[0] == L'/') return false;
    return !(program.size() >= 2 && program[1] == L':');
}

// Starts the program; the caller owns the process handle.
bool Start(const std::wstring& commandLine, HANDLE* process, uint32_t* error) {
    std::wstring line = ResolveCommandLine(commandLine, HostFolder());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command-line buffer.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        *error = GetLastError();
        return false;
    }
    // The thread handle is not needed; only the process handle is kept for waiting.
    CloseHandle(info.hThread);
    *process = info.hProcess;
    return true;
}

}  // namespace

std::wstring HostFolder() {
    wchar_t buffer[MAX_PATH * 4] = {};
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    // A zero length is a failure, and a length filling the buffer means the path was cut short;
    // both give an empty folder, and then nothing is resolved.
    if (length == 0 || length >= MAX_PATH * 4) return std::wstring();
    std::wstring path(buffer, length);
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The program is always re-quoted and leading blanks are dropped. For example, `  run.exe -q` with
// folder `D:\h\` becomes `"D:\h\run.exe" -q`. Text with an unclosed quote, or only blanks, is
// returned unchanged.
std::wstring ResolveCommandLine(const std::wstring& commandLine, const std::wstring& hostFolder) {
    size_t start = commandLine.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return commandLine;
    std::wstring program, rest;
    if (commandLine[start] == L'"') {
        size_t close = commandLine.find(L'"', start + 1);
        if (close == std::wstring::npos) return commandLine;
        program = commandLine.substr(start + 1, close - start - 1);
        rest = commandLine.substr(close + 1);
    } else {
        size_t end = commandLine.find_first_of(L" \t", start);
        program = commandLine.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        rest = end == std::wstring::npos ? std::wstring() : commandLine.substr(end);
    }
    if (IsRelative(program) && !hostFolder.empty()) program = hostFolder + program;
    return L"\"" + program + L"\"" + rest;
}

RunOutcome RunProgram(const std::wstring& commandLine, uint32_t timeoutMs, EventLoop& loop) {
    RunOutcome outcome;
    HANDLE process = nullptr;
    // A failed start leaves kind as NotStarted, with the error recorded by Start.
    if (!Start(commandLine, &process, &outcome.error)) return outcome;
    switch (loop.WaitPumping(process, timeoutMs)) {
    case EventLoop::Wait::Signalled: {
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        outcome.kind = RunOutcome::Exited;
        outcome.exitCode = code;
        break;
    }
    case EventLoop::Wait::TimedOut:
        outcome.kind = RunOutcome::TimedOut;
        // A program still running is killed with exit code 1; its handle is closed below in every
        // case.
        TerminateProcess(process, 1);
        break;
    case EventLoop::Wait::PageEnded:
        outcome.kind = RunOutcome::PageEnded;
        TerminateProcess(process, 1);
        break;
    }
    CloseHandle(process);
    return outcome;
}

bool StartProgram(const std::wstring& commandLine, uint32_t* error) {
    HANDLE process = nullptr;
    if (!Start(commandLine, &process, error)) return false;
    CloseHandle(process);
    return true;
}
