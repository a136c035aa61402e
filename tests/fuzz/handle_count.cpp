/*
 * Counts the handles the current process owns by asking NtQuerySystemInformation in ntdll for the
 * handle table of the whole system and counting the entries whose owner process id matches. The
 * function pointer and the buffer are static, so later calls reuse them. The buffer grows whenever
 * the call reports a length mismatch, for up to eight tries. The result is -1 when the function is
 * missing, the call fails or the table never fits.
 */
#include "handle_count.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <windows.h>

namespace {

constexpr int kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct HandleEntry {
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT handle;
    void* object;
    ACCESS_MASK access;
};

struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};

using QuerySystemInformation = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

}  // namespace

long CountOwnHandles() {
    static auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    static std::vector<uint8_t> buffer(1 << 16);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            // Grows to at least double or to the reported need plus slack: with 65536 bytes and
            // 200000 needed, the buffer becomes max(131072, 204096) = 204096 bytes.
            buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status < 0) return -1;
        const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
        const DWORD self = GetCurrentProcessId();
        long own = 0;
        for (ULONG i = 0; i < table->count; ++i)
            if (table->entries[i].ownerProcessId == self) ++own;
        return own;
    }
    return -1;
}
