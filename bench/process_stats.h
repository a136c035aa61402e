// The highest private memory a process reaches while it works.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

#include "process_probe.h"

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
