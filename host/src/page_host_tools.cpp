/*
 * Builds the functions page script finds on its host object: running and starting programs,
 * reading files and environment variables, loading further scripts, measuring the process, and
 * reserving or releasing address space. Each one converts between Duktape's CESU-8 strings and
 * Windows wide strings. Every tool except releaseMemory throws once the page is ending. A failure
 * comes back either as null or as a thrown script error. InstallHostTools must run first, because
 * host.run uses the EventLoop pointer it stores.
 */
#include "page_host_tools.h"

#include <windows.h>

#include <string>

#include "address_reserve.h"
#include "child_process.h"
#include "file_text.h"
#include "page_state.h"
#include "process_stats.h"
#include "text_utf8.h"

namespace {

constexpr size_t kMaxReadBytes = 16 * 1024 * 1024;
constexpr uint32_t kDefaultRunTimeoutMs = 20000;
constexpr double kMaxRunTimeoutMs = 600000;
constexpr double kMaxAddressBytes = 4294967296.0;   // a 32-bit process's whole address space

EventLoop* g_loop = nullptr;

// Converts a script string argument to a wide path or command line. An argument that is not a
// string makes duk_require_lstring throw a TypeError.
std::wstring WideArgument(duk_context* ctx, duk_idx_t index) {
    duk_size_t length = 0;
    const char* text = duk_require_lstring(ctx, index, &length);
    return Utf8ToWide(Cesu8ToUtf8(text, length));
}

// Script strings are CESU-8, so UTF-8 characters above U+FFFF are re-encoded as surrogate pairs
// before the push.
void PushUtf8(duk_context* ctx, const std::string& utf8) {
    std::string text = Utf8ToCesu8(utf8.data(), utf8.size());
    duk_push_lstring(ctx, text.data(), text.size());
}

duk_ret_t ThrowPageEnded(duk_context* ctx) { return duk_error(ctx, DUK_ERR_ERROR, "the page has ended"); }

// host.run(commandLine[, timeoutMs]): the program's exit status.
duk_ret_t Run(duk_context* ctx) {
    if (PageEnding()) return ThrowPageEnded(ctx);
    std::wstring line = WideArgument(ctx, 0);
    uint32_t timeoutMs = kDefaultRunTimeoutMs;
    // A missing timeout means 20000 ms. 0, negative numbers, NaN and values above 600000 are range
    // errors, and a fraction such as 1500.7 is truncated to 1500.
    if (!duk_is_undefined(ctx, 1)) {
        double value = duk_require_number(ctx, 1);
        if (!(value >= 1 && value <= kMaxRunTimeoutMs)) return duk_range_error(ctx, "host.run: timeout out of range");
        timeoutMs = static_cast<uint32_t>(value);
    }
    // PageEnded means the page began ending while the program ran. That case falls through to the
    // shared throw below the switch.
    RunOutcome outcome = RunProgram(line, timeoutMs, *g_loop);
    const std::string name = WideToUtf8(line);
    switch (outcome.kind) {
    case RunOutcome::Exited: duk_push_number(ctx, outcome.exitCode); return 1;
    case RunOutcome::NotStarted:
        return duk_error(ctx, DUK_ERR_ERROR, "cannot start %s (error %lu)", name.c_str(),
                         static_cast<unsigned long>(outcome.error));
    case RunOutcome::TimedOut:
        return duk_error(ctx, DUK_ERR_ERROR, "%s did not end within %lu ms", name.c_str(),
                         static_cast<unsigned long>(timeoutMs));
    case RunOutcome::PageEnded: break;
    }
    return ThrowPageEnded(ctx);
}

// host.start(commandLine): true once started; not waited for.
duk_ret_t Start(duk_context* ctx) {
    if (PageEnding()) return ThrowPageEnded(ctx);
    std::wstring line = WideArgument(ctx, 0);
    uint32_t error = 0;
    if (!StartProgram(line, &error))
        return duk_error(ctx, DUK_ERR_ERROR, "cannot start %s (error %lu)", WideToUtf8(line).c_str(),
                         static_cast<unsigned long>(error));
    duk_push_true(ctx);
    return 1;
}

// host.readFile(path): the file's text (UTF-8), or null.
duk_ret_t ReadFileText(duk_context* ctx) {
    if (PageEnding()) return ThrowPageEnded(ctx);
    std::string bytes;
    if (!ReadWholeFile(WideArgument(ctx, 0), kMaxReadBytes, &bytes)) {
        duk_push_null(ctx);
        return 1;
    }
    // A UTF-8 byte order mark is dropped, so the text starts with its first real character.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    PushUtf8(ctx, bytes);
    return 1;
}

// host.env(name): the environment variable's value, or null.
duk_ret_t Env(duk_context* ctx) {
    if (PageEnding()) return ThrowPageEnded(ctx);
    std::wstring name = WideArgument(ctx, 0);
    // The first call returns the buffer size needed, terminator included. A result of 0 is treated
    // as an unset variable.
    DWORD needed = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (needed == 0) {
        duk_push_null(ctx);
        return 1;
    }
    std::wstring value(needed, L'\0');
    DWORD length = GetEnvironmentVariableW(name.c_str(), &value[0], needed);
    if (length == 0 || length >= needed) {
        // Empty, or changed between the two calls.
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) duk_push_null(ctx);
        else duk_push_string(ctx, "");
        return 1;
    }
    // On success the returned length excludes the terminator, so the resize trims it. For "abc",
    // needed is 4 and length is 3.
    value.resize(length);
    PushUtf8(ctx, WideToUtf8(value));
    return 1;
}

// host.load(path): runs a script file in the page's global scope, as a <script src> would.
duk_ret_t Load(duk_context* ctx) {
    if (PageEnding()) return ThrowPageEnded(ctx);
    std::wstring path = WideArgument(ctx, 0);
    std::string bytes;
    if (!ReadWholeFile(path, kMaxReadBytes, &bytes))
        return duk_error(ctx, DUK_ERR_ERROR, "cannot read script %s", WideToUtf8(path).c_str());
    // As in readFile, a UTF-8 byte order mark is dropped before the text is compiled.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    std::string source = Utf8ToCesu8(bytes.data(), bytes.size());
    duk_dup(ctx, 0);  // the file name, for stack traces
    // The compile call takes the file name from the stack top and leaves the program function.
    // duk_call runs it with no arguments, and any error it throws propagates out of host.load.
    duk_compile_lstring_filename(ctx, 0, source.data(), source.size());
    duk_call(ctx, 0);
    // Returns undefined, so the script's completion value is discarded.
    return 0;
}

// host.processStats(): {privateBytes, heapBytes, handles, windows} of the host process after a
// garbage collection (handles -1: unknown).
duk_ret_t Stats(duk_context* ctx) {
    if (PageEnding()) return ThrowPageEnded(ctx);
    // Garbage the script engine has not collected yet is not what the page holds: collect it
    // (twice, so that what finalizers released goes too) before measuring.
    duk_gc(ctx, 0);
    duk_gc(ctx, 0);
    ProcessStats stats = ReadProcessStats();
    duk_push_object(ctx);
    duk_push_number(ctx, static_cast<double>(stats.privateBytes));
    duk_put_prop_string(ctx, -2, "privateBytes");
    duk_push_number(ctx, static_cast<double>(stats.heapBytes));
    duk_put_prop_string(ctx, -2, "heapBytes");
    duk_push_number(ctx, static_cast<double>(stats.handles));
    duk_put_prop_string(ctx, -2, "handles");
    duk_push_number(ctx, static_cast<double>(stats.windows));
    duk_put_prop_string(ctx, -2, "windows");
    return 1;
}

// host.reserveMemory(leaveBytes[, holeBytes]): the bytes of address space now reserved.
duk_ret_t ReserveMemory(duk_context* ctx) {
    if (PageEnding()) return ThrowPageEnded(ctx);
    const double leave = duk_require_number(ctx, 0);
    // Without a second argument the hole is as large as the amount left. leave may be 0, but the
    // hole must be at least 1 byte, and both are capped at 4 GiB.
    const double hole = duk_is_undefined(ctx, 1) ? leave : duk_require_number(ctx, 1);
    if (!(leave >= 0 && leave <= kMaxAddressBytes) || !(hole >= 1 && hole <= kMaxAddressBytes))
        return duk_range_error(ctx, "host.reserveMemory: size out of range");
    duk_push_number(ctx, static_cast<double>(ReserveAddressSpace(static_cast<uint64_t>(leave),
                                                                 static_cast<uint64_t>(hole))));
    return 1;
}

// host.releaseMemory(): the bytes given back.
duk_ret_t ReleaseMemory(duk_context* ctx) {
    // This tool has no PageEnding check, so address space can still be given back while the page
    // ends.
    duk_push_number(ctx, static_cast<double>(ReleaseAddressSpace()));
    return 1;
}

}  // namespace

// Stores the loop for host.run, then adds each tool to the host object. The counts are Duktape
// nargs: missing arguments arrive as undefined and extra ones are dropped.
void InstallHostTools(duk_context* ctx, duk_idx_t hostIndex, EventLoop* loop) {
    g_loop = loop;
    // The index is normalised because each pushed function shifts negative indices. Without it, -1
    // would name the new function rather than the host object.
    hostIndex = duk_normalize_index(ctx, hostIndex);
    const struct {
        const char* name;
        duk_c_function function;
        duk_idx_t arguments;
    } tools[] = {
        {"run", Run, 2}, {"start", Start, 1}, {"readFile", ReadFileText, 1}, {"env", Env, 1}, {"load", Load, 1},
        {"processStats", Stats, 0},
        {"reserveMemory", ReserveMemory, 2}, {"releaseMemory", ReleaseMemory, 0},
    };
    for (const auto& tool : tools) {
        duk_push_c_function(ctx, tool.function, tool.arguments);
        duk_put_prop_string(ctx, hostIndex, tool.name);
    }
}
