/*
 * Runs the wire fuzzer as two roles of one program. RunWorker plays cases on a thread with a
 * browser-sized stack: PlayCases starts a WireSession, delivers warm-up cases and, for each case,
 * writes an "S n" line and an "R n ..." line, plus a "D" line when dumping. RunFuzz launches such
 * a worker for the remaining range and reads its lines from a pipe. It tallies each outcome under
 * the case's mutation class, and when a worker hangs or dies during a case it charges a hang or a
 * crash to that case. It then starts a new worker from the next case. Tally prints a table per
 * class and the first failing cases; the exit code is 0 when clean, 1 when any case failed and 2
 * when set-up failed.
 */
#include "fuzz_runner.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "wire_cases.h"
#include "wire_session.h"

namespace {

// Notifications played before any case is counted: the first use of some system services
// takes handles for good, which would otherwise read as a leak of whichever case came first.
constexpr uint64_t kWarmUpCases = 22;
// Only the first 20 failures are listed with their reasons; the rest are only counted.
constexpr size_t kFailuresListed = 20;
// The wait for a worker's first "S" line, which covers the session's start-up.
constexpr unsigned kStartTimeoutMs = 120000;
// How many workers may fail set-up before the whole run gives up.
constexpr int kSetupAttempts = 3;

// --- worker ---------------------------------------------------------------------------------

void Report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    // Each report line is flushed at once because stdout is a pipe; otherwise lines written just
    // before a crash could be lost, and the runner would charge the wrong case.
    std::fflush(stdout);
}

// The runner splits reports on newlines and recognises them by prefix, so a message with a newline
// would become a stray or misread line.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

namespace {

// The stack a browser gives the thread that runs plug-ins: the plug-in's recursion must fit
// in it, so the cases run on a thread of this size rather than on the program's own.
constexpr SIZE_T kBrowserThreadStack = 1 << 20;

struct WorkerRun {
    const FuzzOptions* options;
    int status;
};

int PlayCases(const FuzzOptions& options);

DWORD WINAPI PlayCasesThread(void* parameter) {
    auto* run = static_cast<WorkerRun*>(parameter);
    run->status = PlayCases(*run->options);
    return 0;
}

}  // namespace

int RunWorker(const FuzzOptions& options) {
    // Status starts at 2, the set-up failure code, and is replaced only when PlayCases returns.
    WorkerRun run = {&options, 2};
    // With STACK_SIZE_PARAM_IS_A_RESERVATION the size is the reserved stack, not memory committed
    // up front.
    HANDLE thread = CreateThread(nullptr, kBrowserThreadStack, PlayCasesThread, &run,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return 2;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return run.status;
}

namespace {

int PlayCases(const FuzzOptions& options) {
    WireSession session;
    std::string why;
    if (!session.Start(&why)) {
        Report("E %s\n", OneLine(why).c_str());
        return 2;
    }
    // Warm-up outcomes are discarded and no report line is written for them.
    for (uint64_t i = 0; i < kWarmUpCases; ++i) session.Deliver(MakeWarmUpCase(i));
    for (uint64_t n = options.first; n < options.first + options.count; ++n) {
        // The "S" line goes out before the case is built and delivered, so if the worker dies
        // during it the runner knows which case was running.
        Report("S %" PRIu64 "\n", n);
        const WireCase c = MakeCase(options.seed, n);
        if (!options.dumpFile.empty()) {
            // The dump file is rewritten for every case, so after a crash it holds the payload of
            // the case that crashed.
            if (FILE* file = _wfopen(options.dumpFile.c_str(), L"wb")) {
                std::fwrite(c.payload.data(), 1, c.payload.size(), file);
                std::fclose(file);
            }
            Report("D class %s, section %u bytes, length field %u, payload %u bytes, text %u units\n",
                   ClassName(c.kind), c.sectionSize, c.lengthField, static_cast<unsigned>(c.payload.size()),
                   static_cast<unsigned>(c.text.size()));
        }
        const BlockOutcome o = session.Deliver(c);
        // The field order must match ParseOutcome, which reads the twelve numbers back in this
        // order and treats the rest of the line as the note.
        Report("R %" PRIu64 " %d %d %d %d %ld %d %d %d %d %d %u %s\n", n, o.expectedAcks, o.maxAcks, o.acks, o.strayAcks,
               o.handleGrowth, o.pageCalls, o.badPageCalls, o.requests, o.badRequests, o.nestingDisagreements,
               o.milliseconds, OneLine(o.note).c_str());
    }
    session.Stop();
    return 0;
}

}  // namespace

namespace {

// --- runner ---------------------------------------------------------------------------------

struct ClassTally {
    uint64_t blocks = 0, crashes = 0, hangs = 0, lost = 0, duplicated = 0, leaks = 0, badCalls = 0,
             badRequests = 0, nesting = 0, pageCalls = 0, requests = 0, milliseconds = 0;
};

struct Failure {
    uint64_t caseNumber;
    std::string what;
};

class Tally {
public:
    explicit Tally(const FuzzOptions& options) : options_(options), classes_(static_cast<size_t>(MutationClass::Count)) {}

    // A case may add to several failure columns, but it calls Fail, and so counts as a failing
    // case, at most once.
    void Outcome(uint64_t n, const BlockOutcome& o) {
        ClassTally& t = For(n);
        ++t.blocks;
        t.pageCalls += o.pageCalls;
        t.requests += o.requests;
        t.milliseconds += o.milliseconds;
        bool failed = false;
        if (o.Lost()) { ++t.lost; failed = true; }
        if (o.Duplicated()) { ++t.duplicated; failed = true; }
        // Any positive growth counts as a leak, even a single handle.
        if (o.handleGrowth > 0) { ++t.leaks; failed = true; }
        if (o.badPageCalls) { ++t.badCalls; failed = true; }
        if (o.badRequests) { ++t.badRequests; failed = true; }
        if (o.nestingDisagreements) { ++t.nesting; failed = true; }
        if (failed) Fail(n, o.note);
        if (options_.verbose)
            std::printf("case %" PRIu64 " (%s): acks %d of %d, stray %d, handles %+ld, page calls %d, requests %d%s%s\n", n,
                        ClassName(ClassOfCase(options_.seed, n)), o.acks, o.expectedAcks, o.strayAcks, o.handleGrowth,
                        o.pageCalls, o.requests, o.note.empty() ? "" : ": ", o.note.c_str());
    }
    void Crash(uint64_t n, DWORD status) {
        ClassTally& t = For(n);
        ++t.blocks;
        ++t.crashes;
        char what[64];
        std::snprintf(what, sizeof what, "worker ended with status 0x%08lX", static_cast<unsigned long>(status));
        Fail(n, what);
    }
    void Hang(uint64_t n) {
        ClassTally& t = For(n);
        ++t.blocks;
        ++t.hangs;
        // The timeout is shown in whole seconds: for example, 30000 ms gives "30 s".
        Fail(n, "no outcome within " + std::to_string(options_.blockTimeoutMs / 1000) + " s");
    }

    bool Clean() const { return failures_ == 0; }

    void Print(double seconds) const {
        std::printf("\nwire fuzz: seed %" PRIu64 ", cases %" PRIu64 "..%" PRIu64 ", %.1f s\n\n", options_.seed,
                    options_.first, options_.first + options_.count - 1, seconds);
        std::printf("%-22s %8s %7s %5s %9s %8s %14s %9s %9s %7s %10s %9s %8s\n", "class", "blocks", "crashes", "hangs",
                    "lost acks", "dup acks", "leaked handles", "bad calls", "bad reqs", "nesting", "page calls",
                    "requests", "seconds");
        ClassTally total;
        for (size_t i = 0; i < classes_.size(); ++i) {
            Row(ClassName(static_cast<MutationClass>(i)), classes_[i]);
            const ClassTally& t = classes_[i];
            total.blocks += t.blocks; total.crashes += t.crashes; total.hangs += t.hangs; total.lost += t.lost;
            total.duplicated += t.duplicated; total.leaks += t.leaks; total.badCalls += t.badCalls;
            total.badRequests += t.badRequests; total.nesting += t.nesting; total.pageCalls += t.pageCalls;
            total.requests += t.requests; total.milliseconds += t.milliseconds;
        }
        Row("total", total);
        if (!listed_.empty()) {
            std::printf("\nfailing cases (replay one with: wire_fuzzer --seed %" PRIu64 " --case N):\n", options_.seed);
            for (const Failure& f : listed_)
                std::printf("  case %" PRIu64 " (%s): %s\n", f.caseNumber, ClassName(ClassOfCase(options_.seed, f.caseNumber)),
                            f.what.c_str());
            // For example, 25 failures list 20 cases and then print "... and 5 more".
            if (failures_ > listed_.size())
                std::printf("  ... and %" PRIu64 " more\n", static_cast<uint64_t>(failures_ - listed_.size()));
        }
    }

private:
    // The column is chosen by the case's mutation class, derived from the seed and the case
    // number.
    ClassTally& For(uint64_t n) { return classes_[static_cast<size_t>(ClassOfCase(options_.seed, n))]; }
    void Fail(uint64_t n, const std::string& what) {
        ++failures_;
        if (listed_.size() < kFailuresListed) listed_.push_back({n, what});
    }
    static void Row(const char* name, const ClassTally& t) {
        std::printf("%-22s %8" PRIu64 " %7" PRIu64 " %5" PRIu64 " %9" PRIu64 " %8" PRIu64 " %14" PRIu64 " %9" PRIu64
                    " %9" PRIu64 " %7" PRIu64 " %10" PRIu64 " %9" PRIu64 " %8.1f\n",
                    name, t.blocks, t.crashes, t.hangs, t.lost, t.duplicated, t.leaks, t.badCalls, t.badRequests,
                    t.nesting, t.pageCalls, t.requests, t.milliseconds / 1000.0);
    }

    const FuzzOptions& options_;
    std::vector<ClassTally> classes_;
    std::vector<Failure> listed_;
    size_t failures_ = 0;
};

// One worker process and the pipe its reports arrive on.
class Worker {
public:
    bool Start(const FuzzOptions& options, uint64_t first, uint64_t count) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE write = nullptr;
        if (!CreatePipe(&read_, &write, &inherit, 1 << 20)) return false;
        // The child inherits only the write end. The parent closes its own copy of the write end
        // after launching, so the pipe breaks when the worker exits, and NextLine sees that as
        // Ended.
        SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        // Relaunches this same executable in worker mode for the given range; the dump path is
        // quoted in case it contains spaces.
        std::wstring line = L"\"" + std::wstring(self) + L"\" --worker --seed " + std::to_wstring(options.seed) +
                            L" --first " + std::to_wstring(first) + L" --count " + std::to_wstring(count);
        if (!options.dumpFile.empty()) line += L" --dump \"" + options.dumpFile + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = write;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION process = {};
        const bool started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        CloseHandle(write);
        if (!started) return false;
        CloseHandle(process.hThread);
        process_ = process.hProcess;
        return true;
    }
    ~Worker() {
        if (process_) {
            // The worker is terminated even if it has already finished, and the wait is capped at
            // 5 s before the handles are closed.
            TerminateProcess(process_, 1);
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
        }
        if (read_) CloseHandle(read_);
    }

    // Line means a full report line was read, Quiet means the timeout passed with nothing new, and
    // Ended means the pipe is broken.
    enum class Read { Line, Quiet, Ended };
    // The next report line, waiting at most timeoutMs.
    Read NextLine(std::string* line, unsigned timeoutMs) {
        // The elapsed time is an unsigned difference of tick counts, so it stays correct when
        // GetTickCount wraps.
        const DWORD start = GetTickCount();
        for (;;) {
            // Lines already buffered are handed out before the pipe is checked, so lines written
            // just before an exit are not lost.
            const size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                *line = pending_.substr(0, end);
                // A trailing carriage return from text-mode output is dropped.
                if (!line->empty() && line->back() == '\r') line->pop_back();
                pending_.erase(0, end + 1);
                return Read::Line;
            }
            DWORD available = 0;
            // Peeking first means ReadFile only ever reads bytes that are already waiting and
            // never blocks past the timeout.
            if (!PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr)) return Read::Ended;
            if (available) {
                std::string chunk(available, '\0');
                DWORD got = 0;
                if (!ReadFile(read_, &chunk[0], available, &got, nullptr)) return Read::Ended;
                pending_.append(chunk, 0, got);
                continue;
            }
            if (GetTickCount() - start > timeoutMs) return Read::Quiet;
            Sleep(1);
        }
    }
    DWORD Status() {
        // The wait is capped at 10 s; a worker still running after that reports STILL_ACTIVE as
        // its code.
        WaitForSingleObject(process_, 10000);
        DWORD status = 0;
        GetExitCodeProcess(process_, &status);
        return status;
    }

private:
    HANDLE process_ = nullptr;
    HANDLE read_ = nullptr;
    std::string pending_;
};

bool ParseOutcome(const std::string& line, uint64_t* n, BlockOutcome* o) {
    // Skips the "R " prefix; a line missing any of the twelve numbers is rejected, and only one
    // space is stripped from the front of the note.
    std::istringstream in(line.substr(2));
    in >> *n >> o->expectedAcks >> o->maxAcks >> o->acks >> o->strayAcks >> o->handleGrowth >> o->pageCalls >>
        o->badPageCalls >> o->requests >> o->badRequests >> o->nestingDisagreements >> o->milliseconds;
    if (!in) return false;
    std::getline(in, o->note);
    if (!o->note.empty() && o->note[0] == ' ') o->note.erase(0, 1);
    return true;
}

}  // namespace

int RunFuzz(const FuzzOptions& options) {
    Tally tally(options);
    const DWORD started = GetTickCount();
    const uint64_t end = options.first + options.count;
    uint64_t next = options.first;
    int setupFailures = 0;
    // Each pass runs one worker process over the cases from next to end.
    while (next < end) {
        Worker worker;
        if (!worker.Start(options, next, end - next)) {
            std::fprintf(stderr, "wire fuzz: could not start a worker\n");
            return 2;
        }
        bool inFlight = false;
        uint64_t current = next;
        bool sawBlock = false;
        for (;;) {
            std::string line;
            // Until the first "S" line arrives the wait is kStartTimeoutMs; after that, every line
            // must arrive within the per-block timeout.
            const auto read = worker.NextLine(&line, sawBlock ? options.blockTimeoutMs : kStartTimeoutMs);
            if (read == Worker::Read::Line) {
                if (line.rfind("S ", 0) == 0) {
                    current = std::strtoull(line.c_str() + 2, nullptr, 10);
                    inFlight = true;
                    sawBlock = true;
                } else if (line.rfind("R ", 0) == 0) {
                    uint64_t n = 0;
                    BlockOutcome o;
                    if (ParseOutcome(line, &n, &o)) {
                        tally.Outcome(n, o);
                        // next moves past the last reported case, so a replacement worker resumes
                        // right after it.
                        next = n + 1;
                    }
                    // An "R" line clears inFlight even when it cannot be parsed.
                    inFlight = false;
                } else if (line.rfind("E ", 0) == 0) {
                    std::fprintf(stderr, "wire fuzz: %s\n", line.c_str() + 2);
                } else if (line.rfind("D ", 0) == 0) {
                    std::printf("%s\n", line.c_str() + 2);
                }
                continue;
            }
            // A hang or a crash skips the case it happened in, so the next worker starts one case
            // later.
            if (read == Worker::Read::Quiet && inFlight) {
                tally.Hang(current);
                next = current + 1;
            } else if (read == Worker::Read::Ended && inFlight) {
                tally.Crash(current, worker.Status());
                next = current + 1;
            } else if (!sawBlock || read == Worker::Read::Quiet) {
                // Never reached its first case: the set-up failed (or hung) before any block.
                if (++setupFailures >= kSetupAttempts) {
                    std::fprintf(stderr, "wire fuzz: the worker could not be set up (status 0x%08lX)\n",
                                 static_cast<unsigned long>(worker.Status()));
                    return 2;
                }
            }
            break;
        }
    }
    tally.Print((GetTickCount() - started) / 1000.0);
    return tally.Clean() ? 0 : 1;
}
