// wire_fuzzer: posts hostile blocks to the built plug-in as a message center would, and checks
// after each one that the process lives, the block was acknowledged exactly once, no handle
// was left behind, the page got well-typed UTF-8 and every request sent was well-formed.
//
//   wire_fuzzer [--seed S] [--blocks N] [--first I] [--verbose]   run cases I .. I+N-1
//   wire_fuzzer --seed S --case I [--dump FILE]                   replay one case, verbosely
//   wire_fuzzer --worker --seed S --first I --count N             play cases in this process
//                                                                 (under a debugger, say)
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include <windows.h>

#include "fuzz_runner.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: wire_fuzzer [--seed S] [--blocks N] [--first I] [--verbose] [--timeout SECONDS]\n"
                 "       wire_fuzzer --seed S --case I [--dump FILE]\n"
                 "       wire_fuzzer --worker --seed S --first I --count N [--dump FILE]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    FuzzOptions options;
    bool worker = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto number = [&]() { return std::wcstoull(argv[++i], nullptr, 10); };
        if (arg == L"--worker") worker = true;
        else if (arg == L"--verbose") options.verbose = true;
        else if (arg == L"--seed" && hasValue) options.seed = number();
        else if ((arg == L"--blocks" || arg == L"--count") && hasValue) options.count = number();
        else if (arg == L"--first" && hasValue) options.first = number();
        else if (arg == L"--timeout" && hasValue) options.blockTimeoutMs = static_cast<unsigned>(number() * 1000);
        else if (arg == L"--case" && hasValue) {
            options.first = number();
            options.count = 1;
            options.verbose = true;
        } else if (arg == L"--dump" && hasValue) options.dumpFile = argv[++i];
        else return Usage();
    }
    // A crash is the runner's to report: no dialog, no debugger prompt.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    return worker ? RunWorker(options) : RunFuzz(options);
}
