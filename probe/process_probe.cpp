/*
 * Measures this process's footprint in three ways. It sums the private committed regions found by
 * walking VirtualQuery upward from address zero. It sums the busy blocks of each process heap,
 * walked while that heap is locked. It counts the rows of the system handle table whose owner is
 * this process id, using NtQuerySystemInformation looked up at run time. Each call reads afresh,
 * except that the handle query keeps its buffer between calls.
 */
#include "process_probe.h"

#include <cstddef>
#include <vector>

#include <windows.h>

namespace {

// One row of the system's handle table (SystemHandleInformation).
struct HandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};
struct HandleTable {
    ULONG count;
    // A variable-length table: count rows follow the header, so only as many rows as the buffer
    // holds may be read.
    HandleEntry entries[1];
};
constexpr int kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
// Growth stops at 256 MiB; a table that needs more makes the count answer -1.
constexpr size_t kMaxTableBytes = 256u * 1024 * 1024;

using QuerySystemInformation = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

}  // namespace

uint64_t PrivateCommittedBytes() {
    uint64_t total = 0;
    const char* at = nullptr;
    MEMORY_BASIC_INFORMATION info;
    while (VirtualQuery(at, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;   // wrapped around the top of the address space
        at = next;
    }
    return total;
}

uint64_t BusyHeapBytes() {
    std::vector<HANDLE> heaps(64);
    DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    // GetProcessHeaps answers the total number of heaps even when it exceeds the array, so a
    // second call with a larger array fetches them all. The loop bound also clamps to the array,
    // in case heaps were created between the two calls.
    if (count > heaps.size()) {
        heaps.resize(count);
        count = GetProcessHeaps(count, heaps.data());
    }
    uint64_t total = 0;
    for (DWORD i = 0; i < count && i < heaps.size(); ++i) {
        // A heap that cannot be locked is skipped rather than walked while other threads change
        // it.
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

int64_t CountOwnHandles() {
    static const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    // Kept between calls: the soak and the fuzzer count after every block.
    static std::vector<char> buffer(64 * 1024);
    for (;;) {
        ULONG needed = 0;
        LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            if (buffer.size() >= kMaxTableBytes) return -1;
            // When the system reports the size it needs, the buffer grows to that plus 4096;
            // otherwise it doubles, for example from 64 KiB to 128 KiB.
            buffer.resize(needed > buffer.size() ? needed + 4096 : buffer.size() * 2);
            continue;
        }
        if (status < 0) return -1;
        const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
        // The table's count is clamped to the rows that fit after the header, so reading never
        // runs past the buffer.
        const size_t fits = (buffer.size() - offsetof(HandleTable, entries)) / sizeof(HandleEntry);
        const size_t count = table->count < fits ? table->count : fits;
        const ULONG self = GetCurrentProcessId();
        int64_t own = 0;
        for (size_t i = 0; i < count; ++i)
            if (table->entries[i].ownerPid == self) ++own;
        return own;
    }
}
