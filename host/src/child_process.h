// Other programs that a page starts: the message center's stand-in and its control
// commands, for page-script tests. A program named without a folder is the one beside
// zezo-host.exe.
#pragma once

#include <cstdint>
#include <string>

#include "event_loop.h"

// The command line with its program made absolute: a relative program path (the first
// token, quoted or not) is taken relative to hostFolder (which ends with a backslash).
std::wstring ResolveCommandLine(const std::wstring& commandLine, const std::wstring& hostFolder);
// The folder of zezo-host.exe, with a trailing backslash.
std::wstring HostFolder();

struct RunOutcome {
    enum Kind { Exited, NotStarted, TimedOut, PageEnded } kind = NotStarted;
    uint32_t exitCode = 0;
    uint32_t error = 0;  // GetLastError of a failed start
};

// Starts the program and waits for it, pumping window messages; a program still running at
// the time limit (or when the page ends) is terminated.
RunOutcome RunProgram(const std::wstring& commandLine, uint32_t timeoutMs, EventLoop& loop);
// Starts the program and does not wait for it. False (with the error) when it cannot start.
bool StartProgram(const std::wstring& commandLine, uint32_t* error);
