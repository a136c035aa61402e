// Repeated timings: each sample in microseconds, summarised by minimum and median.
#pragma once

#include <algorithm>
#include <vector>

#include <windows.h>

// Elapsed time since construction. Elapsed ticks are converted through the counter frequency:
// 3,000 ticks at a frequency of 10,000,000 per second give 300 microseconds.
class Stopwatch {
public:
    Stopwatch() { QueryPerformanceCounter(&start_); }
    double Microseconds() const {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return 1e6 * static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER start_;
};

struct Samples {
    std::vector<double> values;
    void Add(double value) { values.push_back(value); }
    double Min() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    // Sorts a copy, so the order in values stays as added. An empty set gives 0.
    double Median() const {
        if (values.empty()) return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        size_t n = sorted.size();
        // With an odd count this takes the middle value ({1,3,9} gives 3); with an even count it
        // averages the two middle values ({1,3,4,9} gives 3.5).
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
};
