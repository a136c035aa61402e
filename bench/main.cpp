// The plug-in's message paths measured beside their floors, in one process: the built DLL is
// loaded through its exports with a lean browser, the message center is a window of this
// process, and each floor is a window of the benchmark's own doing the same Win32 work with
// no XML. Prints a table; with --out DIR also writes it (table.md) and the figures against
// the number of accounts (scaling.dat) for the report.
//   zezo_bench.exe [--quick] [--out DIR]
//   zezo_bench.exe --memory plugin|parser ACCOUNTS   (internal: one memory sample)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "bench_browser.h"
#include "link/protocol.h"
#include "loaded_plugin.h"
#include "messages.h"
#include "process_stats.h"
#include "timing.h"
#include "tinyxml.h"
#include "wire_endpoint.h"

namespace {

constexpr wchar_t kBenchCenterTitle[] = L"zezo bench sender";
constexpr wchar_t kFloorTitle[] = L"zezo bench floor";
constexpr wchar_t kFloorCenterTitle[] = L"zezo bench floor center";
// A center that receives a text containing this substring answers with its replyText; Request sets
// it on both centers and later clears it.
constexpr wchar_t kReplyTrigger[] = L"Name='Mail_GetAccountList'";
constexpr wchar_t kAccountListResult[] = L"Mail_GetAccountListResult";
constexpr wchar_t kMailReceived[] = L"OnMailReceived";
constexpr char kGetMailInfo[] = "onNpGetMailInfo";
constexpr size_t kSmallAccounts = 3;
constexpr size_t kSoakBatch = 100;   // notifications posted before the plug-in gets to run

// Goals.
constexpr double kSmallGoal = 1.25;
// Ceilings on the median of paired plug-in/floor ratios, as checked in RatioRow.
constexpr double kRequestGoal = 1.15;
constexpr double kLargeGoal = 1.25;
// Ceiling on peak extra private bytes per byte of UTF-16 payload.
constexpr double kMemoryGoal = 4.0;
constexpr double kFlatness = 0.20;

// Repetition counts per measurement. Each entry of lists pairs an account count with the number of
// timed transfers at that size.
struct Plan {
    int smallReps, requestReps, soakCount;
    std::vector<std::pair<size_t, int>> lists;   // accounts, repetitions (0 accounts: the largest)
};

// The zero entry stands for LargestAccountCount(kMaxReceivedPayload). It must come last, because
// Lists takes the largest list from points.back().
const Plan kFullPlan = {2000, 1000, 100000, {{1000, 40}, {10000, 15}, {100000, 7}, {0, 9}}};
const Plan kQuickPlan = {200, 100, 2000, {{1000, 5}, {10000, 3}, {100000, 2}, {0, 1}}};

// Every value reaches snprintf as a double, so formats may use only floating conversions. Integer
// inputs are converted on the way in, and the text is cut at 127 bytes.
std::string Format(const char* format, double a, double b = 0) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

struct Row {
    std::string measure, plugin, floor, ratio, goal;
    bool met = false;
};

struct ScalePoint {
    size_t accounts = 0;
    double payloadBytes = 0;
    double pluginUs = 0, parserUs = 0;
    double pluginPeak = 0, parserPeak = 0;   // extra private bytes
};

// Keeps the low 32 bits of the handle, which is all a Windows window handle uses, so it fits a
// 32-bit field.
uint32_t Handle32(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

// One block from `sender` to `target`, timed from the announcement to the acknowledgement.
// The section is written before the clock starts.
bool TimedTransfer(WireEndpoint& sender, HWND target, const std::wstring& text, double* us) {
    SentSection section = WriteSection(text, Handle32(sender.window()));
    if (!section.handle) return false;
    // The count is read before announcing, so only an acknowledgement arriving after this
    // announcement ends the wait.
    const uint64_t acknowledged = sender.acknowledgements;
    Stopwatch clock;
    sender.Announce(target, section);
    // When PumpUntil gives up, the time is still written, but false tells the caller to drop the
    // sample.
    bool ok = PumpUntil([&] { return sender.acknowledgements > acknowledged; });
    *us = clock.Microseconds();
    return ok;
}

// Checks, once, that the page gets exactly the expected list for a message.
bool PageGetsList(BenchBrowser& browser, WireEndpoint& sender, HWND hidden, const std::wstring& text,
                  const std::string& expected) {
    // onText fires only for a string first argument, so same stays false when the page gets no
    // text. The call count and function name check that exactly one page call, to kGetMailInfo,
    // resulted.
    bool same = false;
    uint64_t calls = browser.pageCalls;
    browser.onText = [&](const char* got, uint32_t length) {
        same = length == expected.size() && std::memcmp(got, expected.data(), length) == 0;
    };
    double ignored;
    bool ok = TimedTransfer(sender, hidden, text, &ignored);
    // Cleared before returning, because the lambda holds references to this frame's locals.
    browser.onText = nullptr;
    return ok && same && browser.pageCalls == calls + 1 && browser.lastFunction == kGetMailInfo;
}

Row RatioRow(const std::string& measure, const Samples& plugin, const Samples& floor, double goal,
             const char* unit, double scale) {
    Row row;
    row.measure = measure;
    row.plugin = Format("%.1f / %.1f ", plugin.Min() * scale, plugin.Median() * scale) + unit;
    row.floor = Format("%.1f / %.1f ", floor.Min() * scale, floor.Median() * scale) + unit;
    // Each repetition timed the plug-in and its floor back to back: the median of those
    // paired ratios holds up best when the machine's load comes and goes.
    Samples paired;
    // Pairs are taken index by index, up to the shorter series. The series stay aligned only
    // because callers add to both or to neither in each repetition. For example, plug-in 12 µs
    // against floor 10 µs gives the pair 1.2.
    for (size_t i = 0; i < plugin.values.size() && i < floor.values.size(); ++i)
        paired.Add(plugin.values[i] / floor.values[i]);
    const double ratio = paired.Median();
    // The ratio of minimums is shown for comparison only; met depends on the paired median alone.
    row.ratio = Format("%.2f× (of minimums %.2f×)", ratio, plugin.Min() / floor.Min());
    row.goal = Format("≤ %.2f×", goal);
    row.met = ratio <= goal;
    return row;
}

std::string Utf8Of(const std::wstring& text) {
    // Three UTF-8 bytes per UTF-16 unit is the most any unit needs; a surrogate pair takes four
    // bytes for two units. The buffer therefore always suffices, and it is cut to the count
    // written.
    std::string utf8(text.size() * 3, '\0');
    utf8.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0],
                                    static_cast<int>(utf8.size()), nullptr, nullptr));
    return utf8;
}

// TinyXML alone parsing (and freeing) a text, as the plug-in must.
double ParseMicroseconds(const std::string& utf8, bool* wellFormed = nullptr) {
    Stopwatch clock;
    {
        TiXmlDocument document;
        document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
        if (wellFormed) *wellFormed = !document.Error();
    }
    return clock.Microseconds();
}

// ---- memory, each sample in a fresh process so that no earlier run's heap is counted ----

std::wstring OwnPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

void WaitForPluginsAck(WireEndpoint& sender, uint64_t before) {
    PumpUntil([&] { return sender.acknowledgements > before; });
}

int MemoryChild(const std::string& mode, size_t accounts) {
    std::wstring text = AccountListMessage(kAccountListResult, accounts);
    // Payload is counted as two bytes per UTF-16 unit, taken before the text is freed.
    const double payload = static_cast<double>(text.size() * sizeof(wchar_t));
    uint64_t extra = 0;
    if (mode == "parser") {
        // The input is trimmed and the wide text freed before the sampler starts, so the baseline
        // already holds the input and only the document's growth counts as extra.
        std::string utf8 = Utf8Of(text);
        utf8.shrink_to_fit();
        std::wstring().swap(text);
        PeakSampler sampler;
        {
            TiXmlDocument document;
            document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
            // Read inside the block, while the document is still alive.
            extra = sampler.Stop() - sampler.baseline();
        }
    } else {
        BenchBrowser browser;
        LoadedPlugin plugin(browser);
        if (!plugin.error().empty()) return 2;
        WireEndpoint sender(kBenchCenterTitle);
        double ignored;
        // One small notification goes first, untimed, so one-time set-up on the plug-in's side
        // falls outside the sample.
        TimedTransfer(sender, plugin.hiddenWindow(), AccountListMessage(kMailReceived, kSmallAccounts), &ignored);
        // The section is written and the text freed before sampling, for the same reason as in the
        // parser branch.
        SentSection section = WriteSection(text, Handle32(sender.window()));
        std::wstring().swap(text);
        const uint64_t before = sender.acknowledgements;
        PeakSampler sampler;
        sender.Announce(plugin.hiddenWindow(), section);
        WaitForPluginsAck(sender, before);
        extra = sampler.Stop() - sampler.baseline();
        // Exit code 2 means the plug-in did not load, and 3 means the page got a list of the wrong
        // length. Either way nothing is printed, so the parent's parse fails.
        if (browser.lastTextLength != ExpectedListText(accounts).size()) return 3;
    }
    // Prints the extra bytes, then the payload bytes. The parent reads both fields but keeps only
    // the first.
    std::printf("%llu %.0f\n", static_cast<unsigned long long>(extra), payload);
    std::fflush(stdout);
    return 0;
}

// Runs this program with --memory and reads its answer; false when the sample failed.
bool MemorySample(const char* mode, size_t accounts, double* extra) {
    // The pipe is created inheritable so the child can use the write end as stdout. The read end
    // is then made non-inheritable so the child does not hold it open.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + OwnPath() + L"\" --memory " + std::wstring(mode, mode + std::strlen(mode)) +
                        L" " + std::to_wstring(accounts);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent closes its copy of the write end at once. Once the child exits, no writer
    // remains, and ReadFile ends the loop.
    CloseHandle(writeEnd);
    std::string answer;
    if (started) {
        char chunk[256];
        DWORD got = 0;
        while (ReadFile(readEnd, chunk, sizeof chunk, &got, nullptr) && got) answer.append(chunk, got);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    unsigned long long bytes = 0;
    double payload = 0;
    // A failed start, or a child that printed nothing, leaves answer short of two fields, so this
    // returns false.
    if (std::sscanf(answer.c_str(), "%llu %lf", &bytes, &payload) != 2) return false;
    *extra = static_cast<double>(bytes);
    return true;
}

// ---- the rows ----

class Bench {
public:
    // Members are built in declaration order, so browser_ exists before plugin_ is constructed
    // from it.
    Bench(const Plan& plan) : plan_(plan), plugin_(browser_), center_(kMessageCenterTitle),
                              floor_(kFloorTitle), floorCenter_(kFloorCenterTitle) {}

    bool Ready() const { return plugin_.error().empty(); }
    const std::string& Error() const { return plugin_.error(); }

    void Small();
    void Request();
    void Lists();
    void Soak();

    std::vector<Row> rows;
    std::vector<ScalePoint> points;
    bool wrong = false;

private:
    // Records a failed check and carries on; main turns it into exit code 1 after the table is
    // printed.
    void Wrong(const char* what) {
        std::fprintf(stderr, "bench: %s\n", what);
        wrong = true;
    }

    const Plan& plan_;
    BenchBrowser browser_;
    LoadedPlugin plugin_;
    WireEndpoint center_;        // the message center, as the plug-in finds it
    WireEndpoint floor_;         // the floor's receiving end
    WireEndpoint floorCenter_;   // the floor's answering end
};

void Bench::Small() {
    const std::wstring text = AccountListMessage(kMailReceived, kSmallAccounts);
    // A failed check is reported, but the timing still runs.
    if (!PageGetsList(browser_, center_, plugin_.hiddenWindow(), text, ExpectedListText(kSmallAccounts)))
        Wrong("the small notification does not reach the page as expected");
    const std::string utf8 = Utf8Of(text);
    Samples plugin, floor, parser, difference;
    double us;
    for (int i = 0; i < plan_.smallReps; ++i) {
        // Back to back, so that a slow moment of the machine hits both alike.
        double floorUs;
        // A repetition counts only when both transfers finish, which keeps the series paired for
        // RatioRow.
        if (TimedTransfer(center_, plugin_.hiddenWindow(), text, &us) && TimedTransfer(center_, floor_.window(), text, &floorUs)) {
            plugin.Add(us);
            floor.Add(floorUs);
            difference.Add(us - floorUs);
            parser.Add(ParseMicroseconds(utf8));   // the parser's own share, timed alone
        }
    }
    // text.size() * 2.0 is the payload in UTF-16 bytes.
    rows.push_back(RatioRow(Format("small notification (%.0f accounts, %.0f bytes) → page → acknowledgement",
                                   kSmallAccounts, text.size() * 2.0),
                            plugin, floor, kSmallGoal, "µs", 1));
    Row share;
    share.measure = "of which TinyXML alone parsing (and freeing) the same text";
    share.plugin = Format("%.1f / %.1f µs", parser.Min(), parser.Median());
    share.floor = Format("plug-in − floor, median of pairs: %.1f µs", difference.Median());
    // For example, a parser median of 4 µs against a median difference of 10 µs prints 40 %.
    share.ratio = Format("parser = %.0f %% of the difference", 100 * parser.Median() / difference.Median());
    rows.push_back(share);
}

void Bench::Request() {
    // Both centers answer the trigger with the same three-account list, so both paths carry
    // identical replies.
    center_.replyTrigger = kReplyTrigger;
    center_.replyText = AccountListMessage(kAccountListResult, kSmallAccounts);
    floorCenter_.replyTrigger = kReplyTrigger;
    floorCenter_.replyText = center_.replyText;
    NPVariant forced;
    // The single argument to MailGetInfos is the boolean true.
    BOOLEAN_TO_NPVARIANT(true, forced);

    // One exchange run through, each way, before the clock: the first loads the notification
    // library and registers; it also gives the request text the floor sends.
    auto pluginExchange = [&](double* us) {
        const uint64_t acknowledged = center_.acknowledgements;
        const uint64_t calls = browser_.pageCalls;
        Stopwatch clock;
        // An exchange ends only when the center has acknowledged and the page has had a new call.
        bool ok = plugin_.Call("MailGetInfos", &forced, 1) &&
                  PumpUntil([&] { return center_.acknowledgements > acknowledged && browser_.pageCalls > calls; });
        *us = clock.Microseconds();
        return ok;
    };
    double us;
    pluginExchange(&us);
    // The predicate is never true, so this simply pumps messages until the timeout.
    PumpUntil([] { return false; }, 200);   // lets the registration's acknowledgements arrive
    pluginExchange(&us);
    // The request the plug-in just sent becomes the floor's text, so both paths send the same
    // bytes.
    const std::wstring request(center_.lastText().data());
    if (request.find(kReplyTrigger) == std::wstring::npos || browser_.lastTextLength != ExpectedListText(kSmallAccounts).size()) {
        Wrong("MailGetInfos(true) does not come back as the account list");
        return;
    }
    auto floorExchange = [&](double* us) {
        const uint64_t acknowledged = floorCenter_.acknowledgements;
        Stopwatch clock;
        // The floor's exchange waits only on floorCenter_'s acknowledgement count; it has no page
        // step.
        floor_.Send(floorCenter_.window(), request);
        bool ok = PumpUntil([&] { return floorCenter_.acknowledgements > acknowledged; });
        *us = clock.Microseconds();
        return ok;
    };
    Samples plugin, floor;
    for (int i = 0; i < plan_.requestReps; ++i) {
        double floorUs;
        if (pluginExchange(&us) && floorExchange(&floorUs)) {
            plugin.Add(us);
            floor.Add(floorUs);
        }
    }
    // Clearing the triggers stops later rows' texts from being answered.
    center_.replyTrigger.clear();
    floorCenter_.replyTrigger.clear();
    rows.push_back(RatioRow("MailGetInfos(true) → request → answer → page, vs two bare block transfers", plugin,
                            floor, kRequestGoal, "µs", 1));
}

void Bench::Lists() {
    for (const auto& size : plan_.lists) {
        const size_t accounts = size.first ? size.first : LargestAccountCount(kMaxReceivedPayload);
        std::wstring text = AccountListMessage(kAccountListResult, accounts);
        if (!PageGetsList(browser_, center_, plugin_.hiddenWindow(), text, ExpectedListText(accounts)))
            Wrong("an account list does not reach the page as expected");
        const std::string utf8 = Utf8Of(text);
        Samples plugin, parser;
        double us;
        for (int i = 0; i < size.second; ++i) {
            // A failed transfer skips the parse as well, so the plug-in and parser series stay the
            // same length.
            if (!TimedTransfer(center_, plugin_.hiddenWindow(), text, &us)) continue;
            plugin.Add(us);
            bool wellFormed = false;
            parser.Add(ParseMicroseconds(utf8, &wellFormed));
            if (!wellFormed) Wrong("the parser rejects the account list");
        }
        ScalePoint point;
        point.accounts = accounts;
        point.payloadBytes = text.size() * 2.0;
        point.pluginUs = plugin.Median();
        point.parserUs = parser.Median();
        // Each size runs two child processes, so each memory figure comes from a fresh heap.
        if (!MemorySample("plugin", accounts, &point.pluginPeak) || !MemorySample("parser", accounts, &point.parserPeak))
            Wrong("a memory sample failed");
        points.push_back(point);
        Row row = RatioRow(Format("%.0f accounts (%.1f MB): receive → page, vs TinyXML parsing the same text",
                                  static_cast<double>(accounts), point.payloadBytes / 1e6),
                           plugin, parser, kLargeGoal, "ms", 1e-3);
        if (size.first) row.goal = "";   // the goal is set for the largest list
        rows.push_back(row);
    }
    if (points.empty()) return;
    const ScalePoint& largest = points.back();
    Row memory;
    memory.measure = Format("peak extra private memory, %.0f accounts, × the UTF-16 payload",
                            static_cast<double>(largest.accounts));
    memory.plugin = Format("%.1f MB = %.2f×", largest.pluginPeak / 1e6, largest.pluginPeak / largest.payloadBytes);
    memory.floor = Format("%.1f MB = %.2f× (TinyXML's document)", largest.parserPeak / 1e6,
                          largest.parserPeak / largest.payloadBytes);
    // The ratio column is the plug-in's bytes per payload byte, not a ratio to the parser.
    memory.ratio = Format("%.2f×", largest.pluginPeak / largest.payloadBytes);
    memory.goal = Format("≤ %.1f×", kMemoryGoal);
    memory.met = largest.pluginPeak / largest.payloadBytes <= kMemoryGoal;
    rows.push_back(memory);

    std::vector<double> perAccount;
    // For example, a median of 12,000 µs over 10,000 accounts gives 1.20 µs per account.
    for (const ScalePoint& p : points) perAccount.push_back(p.pluginUs / p.accounts);
    std::vector<double> sorted = perAccount;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this is the upper of the two middle values; for the four points of either
    // plan it is the third smallest.
    const double middle = sorted[sorted.size() / 2];
    Row flat;
    flat.measure = "time per account, 1,000 → largest list";
    flat.met = true;
    for (size_t i = 0; i < perAccount.size(); ++i) {
        flat.plugin += (i ? " · " : "") + Format("%.2f", perAccount[i]);
        // A single point outside the band fails the whole row.
        if (perAccount[i] > middle * (1 + kFlatness) || perAccount[i] < middle * (1 - kFlatness)) flat.met = false;
    }
    flat.plugin += " µs";
    for (size_t i = 0; i < points.size(); ++i)
        flat.floor += (i ? " · " : "") + Format("%.2f", points[i].parserUs / points[i].accounts);
    flat.floor += " µs (TinyXML)";
    flat.ratio = Format("%.2f–%.2f of the middle", sorted.front() / middle, sorted.back() / middle);
    flat.goal = "±20 %";
    rows.push_back(flat);
}

void Bench::Soak() {
    const std::wstring text = AccountListMessage(kMailReceived, kSmallAccounts);
    const size_t expectedLength = ExpectedListText(kSmallAccounts).size();
    const int64_t handlesBefore = CountOwnHandles();
    const uint64_t privateBefore = PrivateCommittedBytes();
    const uint64_t callsBefore = browser_.pageCalls;
    const uint64_t acksBefore = center_.acknowledgements;
    uint64_t wrongTexts = 0;
    browser_.onText = [&](const char*, uint32_t length) {
        if (length != expectedLength) ++wrongTexts;
    };
    Stopwatch clock;
    // Each batch waits for its acknowledgements before the next is sent, so at most kSoakBatch
    // notifications are queued. A wait that times out ends the run, and the shortfall appears as
    // lost.
    for (int sent = 0; sent < plan_.soakCount;) {
        // The target is taken before sending, so every acknowledgement from this batch counts
        // toward it.
        const uint64_t target = center_.acknowledgements + kSoakBatch;
        for (size_t i = 0; i < kSoakBatch; ++i, ++sent) center_.Send(plugin_.hiddenWindow(), text);
        if (!PumpUntil([&] { return center_.acknowledgements >= target; }, 10000)) break;
    }
    const double seconds = clock.Microseconds() / 1e6;
    browser_.onText = nullptr;
    const uint64_t calls = browser_.pageCalls - callsBefore;
    const uint64_t acks = center_.acknowledgements - acksBefore;
    const int64_t handlesAfter = CountOwnHandles();
    const uint64_t privateAfter = PrivateCommittedBytes();
    Row row;
    row.measure = Format("%.0f notifications back to back (batches of %.0f)", plan_.soakCount, kSoakBatch);
    row.plugin = Format("%.0f page calls, %.0f acknowledged", static_cast<double>(calls), static_cast<double>(acks)) +
                 Format(", %.1f s, private memory %+.1f MB", seconds,
                        (static_cast<double>(privateAfter) - static_cast<double>(privateBefore)) / 1e6);
    row.floor = Format("handles %.0f before, %.0f after", handlesBefore, handlesAfter);
    // Counts planned notifications that produced no page call.
    row.ratio = Format("%.0f lost", static_cast<double>(plan_.soakCount - static_cast<double>(calls)));
    row.goal = "nothing lost or leaked";
    row.met = calls == static_cast<uint64_t>(plan_.soakCount) && acks == calls && wrongTexts == 0 &&
              handlesBefore >= 0 && handlesAfter <= handlesBefore;
    rows.push_back(row);
}

std::string Table(const std::vector<Row>& rows) {
    std::string out = "| measure | plug-in (min / median) | floor (min / median) | ratio (median of paired runs) | goal | met |\n"
                      "|---|---|---|---|---|---|\n";
    for (const Row& r : rows)
        out += "| " + r.measure + " | " + r.plugin + " | " + r.floor + " | " + r.ratio + " | " + r.goal + " | " +
               (r.goal.empty() ? "" : r.met ? "yes" : "**no**") + " |\n";
    return out;
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0;
}

std::string Scaling(const std::vector<ScalePoint>& points) {
    std::string out = "# accounts payload_MB plugin_ms parser_ms plugin_us_per_account parser_us_per_account "
                      "plugin_peak_MB parser_peak_MB\n";
    for (const ScalePoint& p : points) {
        char line[256];
        std::snprintf(line, sizeof line, "%u %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", static_cast<unsigned>(p.accounts),
                      p.payloadBytes / 1e6, p.pluginUs / 1e3, p.parserUs / 1e3, p.pluginUs / p.accounts,
                      p.parserUs / p.accounts, p.pluginPeak / 1e6, p.parserPeak / 1e6);
        out += line;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // --memory returns at once with the child's exit code, and the benchmark does not run. The
        // other flags may come in any order.
        if (arg == "--memory" && i + 2 < argc) return MemoryChild(argv[i + 1], std::strtoul(argv[i + 2], nullptr, 10));
        if (arg == "--quick") quick = true;
        if (arg == "--out" && i + 1 < argc) out = argv[++i];
    }
    Bench bench(quick ? kQuickPlan : kFullPlan);
    if (!bench.Ready()) {
        std::fprintf(stderr, "bench: %s\n", bench.Error().c_str());
        return 2;
    }
    bench.Small();
    bench.Request();
    bench.Lists();
    bench.Soak();
    const std::string table = Table(bench.rows);
    std::fputs(table.c_str(), stdout);
    // The files are written only after the table is printed, so a write error still leaves the
    // results on stdout.
    if (!out.empty() && (!WriteText(out + "/table.md", table) || !WriteText(out + "/scaling.dat", Scaling(bench.points)))) {
        std::fprintf(stderr, "bench: cannot write into %s\n", out.c_str());
        return 2;
    }
    // A failed check gives 1; a set-up or write error has already returned 2.
    return bench.wrong ? 1 : 0;
}
