// What this process holds, read in ways that also work under Wine (where the process memory
// counters' private usage and GetProcessHandleCount read 0): private committed bytes from a
// walk of the address space, busy heap bytes from a walk of the heaps, open handles from the
// system's table of all handles. For the host's pages, the benchmark and the wire fuzzer,
// which check that repeated work leaves nothing behind.
#pragma once

#include <cstdint>

// Committed private pages (heaps, stacks, VirtualAlloc) of this process.
uint64_t PrivateCommittedBytes();

// Bytes of busy blocks in all of this process's heaps: finer than pages, which heaps commit in
// large steps.
uint64_t BusyHeapBytes();

// Handles this process holds open; -1 when the system does not tell.
int64_t CountOwnHandles();
