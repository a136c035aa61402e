// Taking the host process's address space away and giving it back, so that a page can see
// how the plug-in behaves when memory runs out in the browser's process
// (host.reserveMemory / host.releaseMemory).
#pragma once

#include <cstdint>

// Reserves (never commits) every free region of the address space, then gives back holes of
// holeBytes each, together at least leaveBytes: afterwards no allocation larger than a hole
// can succeed. A reservation made before is released first. Answers the bytes kept reserved.
uint64_t ReserveAddressSpace(uint64_t leaveBytes, uint64_t holeBytes);

// Gives back everything ReserveAddressSpace kept; answers the bytes released.
uint64_t ReleaseAddressSpace();
