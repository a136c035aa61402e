// Allocation-failure injection for the allocation sweep. The sweep's program replaces the
// global operator new (all forms) with one that asks ShouldFailAllocation first; the fake
// browser's NPN_MemAlloc asks too. Armed with N, the Nth such request fails and every other
// succeeds. Code that stands for the browser or another process (the fake browser's own
// bookkeeping, the in-process message center) suspends the count: only the plug-in's
// requests are failed. In programs that never arm it, nothing changes.
#pragma once

namespace allocation_faults {

void Arm(long failingRequest);   // the request number, counted from 1, that fails
void Disarm();
bool Fired();                    // whether the armed request was reached since Arm
long Requests();                 // requests counted since Arm

// True when this request is the one to fail. Counts the request unless suspended.
bool ShouldFailAllocation();

// While one lives, requests are neither counted nor failed.
class Suspend {
public:
    Suspend();
    ~Suspend();
    Suspend(const Suspend&) = delete;
    Suspend& operator=(const Suspend&) = delete;
};

}  // namespace allocation_faults
