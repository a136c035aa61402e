/*
 * Samples the host's memory, heap, handle and window counts into one ProcessStats.
 */
#include "process_stats.h"

#include <windows.h>

#include "process_probe.h"

namespace {

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The counter's address arrives through the LPARAM; returning TRUE keeps EnumWindows going
    // over every top-level window, and only this process's windows are counted.
    if (owner == GetCurrentProcessId()) ++*reinterpret_cast<int64_t*>(count);
    return TRUE;
}

}  // namespace

ProcessStats ReadProcessStats() {
    ProcessStats stats;
    stats.privateBytes = PrivateCommittedBytes();
    stats.heapBytes = BusyHeapBytes();
    stats.handles = CountOwnHandles();
    EnumWindows(CountOwnWindow, reinterpret_cast<LPARAM>(&stats.windows));
    return stats;
}
