#include "address_reserve.h"

#include <windows.h>

namespace {

constexpr uint64_t kGranularity = 64 * 1024;   // the system's reservation granularity

struct Reservation {
    void* base;
    uint64_t size;
};

// Fixed storage, so that recording a reservation needs no allocation while little is left.
constexpr size_t kMaxReservations = 65536;
Reservation g_reservations[kMaxReservations];
size_t g_count = 0;

// Reserves chunks of `size` until none fits any more; answers how many were taken.
size_t ReserveChunks(uint64_t size) {
    size_t taken = 0;
    while (g_count < kMaxReservations) {
        void* base = VirtualAlloc(nullptr, static_cast<SIZE_T>(size), MEM_RESERVE, PAGE_NOACCESS);
        if (!base) break;
        g_reservations[g_count++] = {base, size};
        ++taken;
    }
    return taken;
}

}  // namespace

uint64_t ReserveAddressSpace(uint64_t leaveBytes, uint64_t holeBytes) {
    ReleaseAddressSpace();
    uint64_t hole = (holeBytes + kGranularity - 1) / kGranularity * kGranularity;
    if (hole == 0) hole = kGranularity;
    // Chunks of the hole's size first, so that some can be given back as holes; then ever
    // smaller ones fill what is left between them.
    const size_t holeChunks = ReserveChunks(hole);
    for (uint64_t size = hole / 2; size >= kGranularity; size /= 2) ReserveChunks(size);

    // Give back the holes: the hole-sized chunks, from the first one taken.
    uint64_t left = 0;
    for (size_t i = 0; i < holeChunks && left < leaveBytes; ++i) {
        VirtualFree(g_reservations[i].base, 0, MEM_RELEASE);
        g_reservations[i].base = nullptr;
        left += g_reservations[i].size;
    }
    uint64_t reserved = 0;
    for (size_t i = 0; i < g_count; ++i)
        if (g_reservations[i].base) reserved += g_reservations[i].size;
    return reserved;
}

uint64_t ReleaseAddressSpace() {
    uint64_t released = 0;
    for (size_t i = 0; i < g_count; ++i) {
        if (!g_reservations[i].base) continue;
        VirtualFree(g_reservations[i].base, 0, MEM_RELEASE);
        released += g_reservations[i].size;
    }
    g_count = 0;
    return released;
}
