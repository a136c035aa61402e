/*
 * Keeps one process-wide count of allocation requests; Arm zeroes it and names the request to
 * fail, and nothing is counted while any Suspend lives.
 */
#include "allocation_faults.h"

namespace allocation_faults {
namespace {
long g_failingRequest = 0;   // 0: disarmed
long g_requests = 0;
bool g_fired = false;
int g_suspended = 0;
}  // namespace

void Arm(long failingRequest) {
    g_requests = 0;
    g_fired = false;
    g_failingRequest = failingRequest;
}

void Disarm() { g_failingRequest = 0; }
bool Fired() { return g_fired; }
long Requests() { return g_requests; }

bool ShouldFailAllocation() {
    if (g_failingRequest == 0 || g_suspended > 0) return false;
    // Counting starts at 1: armed with 3, the third counted request fails.
    if (++g_requests != g_failingRequest) return false;
    g_fired = true;
    return true;
}

Suspend::Suspend() { ++g_suspended; }
Suspend::~Suspend() { --g_suspended; }

}  // namespace allocation_faults
