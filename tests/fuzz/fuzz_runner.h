// The fuzzer's two halves. A worker process plays blocks and reports each one on its
// standard output; the runner starts workers, watches each block with a watchdog, counts a
// worker that dies or stops answering as a crash or a hang of the block in flight, goes on
// with a fresh worker after it, and prints the table.
#pragma once

#include <cstdint>
#include <string>

struct FuzzOptions {
    uint64_t seed = 1;
    uint64_t first = 0;       // first case number
    uint64_t count = 1000;    // cases to run
    bool verbose = false;     // every case's outcome, not only the failing ones
    unsigned blockTimeoutMs = 60000;
    std::wstring dumpFile;    // write the (single) case's payload there
};

// In this process: plays the cases and reports them, one line each. Exit status 0, or 2
// when the plug-in could not be set up.
int RunWorker(const FuzzOptions& options);

// Starts workers until every case has an outcome; prints the table. Exit status 0 when
// nothing failed, 1 when something did, 2 when no worker could be set up.
int RunFuzz(const FuzzOptions& options);
