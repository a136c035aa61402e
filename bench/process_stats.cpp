/*
 * Runs a sampling thread from construction until Stop and keeps the largest private committed byte
 * count it sees. The constructor starts that thread before it reads the baseline, so the thread's
 * stack counts in both the baseline and the peak.
 */
#include "process_stats.h"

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
        // Clearing thread_ makes any later Stop, including the destructor's, return the stored
        // peak without waiting or sampling again.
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
