// What this process holds, read in ways that work under Wine too (where the process memory
// counters' private usage and GetProcessHandleCount read 0): private committed bytes from a
// walk of the address space, open handles from the system's handle table.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

// Bytes of committed private memory (heaps, stacks, VirtualAlloc) in this process.
uint64_t PrivateCommittedBytes();

// Handles this process holds open; 0 when the system does not tell.
uint32_t OpenHandleCount();

// Samples PrivateCommittedBytes on a thread of its own from construction to Stop and keeps
// the highest value seen.
class PeakSampler {
public:
    PeakSampler();
    ~PeakSampler();
    PeakSampler(const PeakSampler&) = delete;
    PeakSampler& operator=(const PeakSampler&) = delete;
    // Private bytes once the sampling thread runs (its own stack included).
    uint64_t baseline() const { return baseline_; }
    // Stops sampling (taking one last sample) and returns the peak.
    uint64_t Stop();

private:
    static DWORD WINAPI Run(void* self);
    HANDLE thread_ = nullptr;
    volatile LONG stop_ = 0;
    volatile uint64_t peak_ = 0;
    uint64_t baseline_ = 0;
};
