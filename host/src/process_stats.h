// What the host process holds right now: its private committed memory and its open kernel
// handles. For pages that check that repeated work leaves nothing behind.
#pragma once

#include <cstdint>

struct ProcessStats {
    uint64_t privateBytes = 0;   // committed private pages, from a walk of the address space
    uint64_t heapBytes = 0;      // bytes of busy blocks in all the process's heaps: finer than
                                 // pages, which heaps commit in large steps
    int64_t handles = -1;        // open handles of this process; -1 when the system cannot tell
    int64_t windows = 0;         // top-level windows of this process (window handles are not
                                 // kernel handles, so they are counted apart)
};

ProcessStats ReadProcessStats();
