// The fuzzer's only source of chance: a small generator seeded from (seed, case number), so
// that any case can be made again on its own, on any machine, without running the ones
// before it. Written out here rather than taken from <random>, whose distributions may differ
// between standard libraries.
#pragma once

#include <cstddef>
#include <cstdint>

class FuzzRandom {
public:
    FuzzRandom(uint64_t seed, uint64_t caseNumber) : state_(Mix(Mix(seed) ^ (caseNumber + 0x9E3779B97F4A7C15ull))) {}

    uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        return Mix(state_);
    }
    // 0 <= result < bound (bound > 0).
    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>(Next() % bound); }
    // low <= result <= high.
    uint32_t Between(uint32_t low, uint32_t high) { return low + Below(high - low + 1); }
    bool OneIn(uint32_t n) { return Below(n) == 0; }
    // A size spread evenly over orders of magnitude: 1 <= result <= max.
    uint32_t LogSize(uint32_t max) {
        uint32_t bits = 0;
        while (bits < 31 && (1u << bits) < max) ++bits;
        uint32_t top = 1u << Below(bits + 1);
        uint32_t value = Between(top / 2 + 1, top);
        return value > max ? max : value;
    }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(static_cast<uint32_t>(N))]; }

private:
    static uint64_t Mix(uint64_t z) {   // splitmix64's finaliser
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};
