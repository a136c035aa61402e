// How a second invocation hands its command to the running stand-in: WM_COPYDATA to the
// stand-in's window, carrying the command-line arguments as NUL-separated UTF-16 texts.
// The message's result is the outcome.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

constexpr ULONG_PTR kControlTag = 0x5A4D4343;  // tells our WM_COPYDATA from anyone else's

enum ControlStatus : LRESULT {
    kControlDone = 1,
    kControlNoSender = 2,
    kControlBadCommand = 3,
    kControlSendFailed = 4,
};

// Exit status of --send and --quit (see --help).
enum StandInExit {
    kExitOk = 0,
    kExitNotRunning = 1,
    kExitNoSender = 2,
    kExitBadCommand = 3,
    kExitSendFailed = 4,
    kExitAlreadyRunning = 5,
};

std::wstring PackArguments(const std::vector<std::wstring>& arguments);
std::vector<std::wstring> UnpackArguments(const wchar_t* units, size_t count);

// Hands the arguments to the stand-in window; returns the exit status for the caller.
int SendControl(HWND standIn, const std::vector<std::wstring>& arguments);
