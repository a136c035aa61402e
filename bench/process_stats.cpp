#include "process_stats.h"

#include <vector>

namespace {

constexpr int kSystemHandleInformation = 16;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004);

struct SystemHandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT handle;
    void* object;
    ULONG access;
};

struct SystemHandleInformation {
    ULONG count;
    SystemHandleEntry entries[1];
};

using NtQuerySystemInformationFunc = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

}  // namespace

uint64_t PrivateCommittedBytes() {
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    const char* at = nullptr;
    while (VirtualQuery(at, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;   // wrapped around the top of the address space
        at = next;
    }
    return total;
}

uint32_t OpenHandleCount() {
    static auto query = reinterpret_cast<NtQuerySystemInformationFunc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    std::vector<char> buffer(1 << 16);
    for (int attempt = 0; attempt < 16; ++attempt) {
        ULONG needed = 0;
        LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch) {
            buffer.resize(needed > buffer.size() ? needed + 4096 : buffer.size() * 2);
            continue;
        }
        if (status < 0) return 0;
        const auto* table = reinterpret_cast<const SystemHandleInformation*>(buffer.data());
        const DWORD self = GetCurrentProcessId();
        uint32_t count = 0;
        for (ULONG i = 0; i < table->count; ++i)
            if (table->entries[i].ownerPid == self) ++count;
        return count;
    }
    return 0;
}

PeakSampler::PeakSampler() {
    thread_ = CreateThread(nullptr, 0, &PeakSampler::Run, this, 0, nullptr);
    Sleep(20);   // the thread and its stack exist before the baseline is taken
    baseline_ = PrivateCommittedBytes();
    peak_ = baseline_;
}

PeakSampler::~PeakSampler() { Stop(); }

uint64_t PeakSampler::Stop() {
    if (thread_) {
        InterlockedExchange(&stop_, 1);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
        uint64_t last = PrivateCommittedBytes();
        if (last > peak_) peak_ = last;
    }
    return peak_;
}

DWORD WINAPI PeakSampler::Run(void* self) {
    auto* sampler = static_cast<PeakSampler*>(self);
    while (!InterlockedCompareExchange(&sampler->stop_, 0, 0)) {
        uint64_t now = PrivateCommittedBytes();
        if (now > sampler->peak_) sampler->peak_ = now;
        Sleep(1);
    }
    return 0;
}
