/*
 * Ends a stuck process when the page's time limit has passed by a grace period. StartWatchdog
 * stores the limit and starts a thread that waits on a stop event; StopWatchdog signals the event
 * and joins the thread. If the wait times out, the thread prints a message and terminates the
 * whole process with the time-limit status.
 */
#include "watchdog.h"

#include <windows.h>

#include <cstdio>

#include "exit_codes.h"

namespace {

constexpr DWORD kGraceMs = 5000;
HANDLE g_stop = nullptr;
HANDLE g_thread = nullptr;
uint32_t g_limitSeconds = 0;

DWORD WINAPI Watch(void*) {
    // For a 60 s limit the thread waits 65000 ms; a signalled stop event ends the thread quietly.
    if (WaitForSingleObject(g_stop, g_limitSeconds * 1000u + kGraceMs) == WAIT_OBJECT_0) return 0;
    std::fprintf(stderr,
                 "zezo-host: time limit of %u s passed and the page is stuck outside script; "
                 "terminating\n",
                 static_cast<unsigned>(g_limitSeconds));
    // TerminateProcess runs no cleanup, so buffered output is flushed first or it would be lost.
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), exit_code::kTimeLimit);
    return 0;
}

}  // namespace

void StartWatchdog(uint32_t timeLimitSeconds) {
    g_limitSeconds = timeLimitSeconds;
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_thread = CreateThread(nullptr, 0, &Watch, nullptr, 0, nullptr);
}

void StopWatchdog() {
    // Stopping without a running watchdog does nothing, and a second stop finds the handles
    // already cleared.
    if (!g_thread) return;
    SetEvent(g_stop);
    WaitForSingleObject(g_thread, INFINITE);
    CloseHandle(g_thread);
    CloseHandle(g_stop);
    g_thread = g_stop = nullptr;
}
