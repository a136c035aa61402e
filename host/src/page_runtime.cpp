/*
 * Builds and drives the page's Duktape heap. Create makes the heap, installs the globals and wraps
 * the global object as the plug-in's window NPObject; Destroy takes them down in the opposite
 * order. The static host functions reach the instance through g_runtime, which Create sets and
 * Destroy clears. Timers are [function, args...] arrays in a heap-stash table keyed by the event
 * loop's timer id: SetTimeout stores one, OnTimer takes it out and calls it, and ClearTimeout
 * deletes it. Every failed script run goes through ReportUncaughtError.
 */
#include "page_runtime.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "browser_table.h"
#include "exit_codes.h"
#include "page_host_tools.h"
#include "page_objects.h"
#include "page_state.h"
#include "plugin_objects.h"
#include "text_utf8.h"
#include "variant_convert.h"

namespace {

// Name of the heap-stash property that holds the timer table. The stash is reachable only from C,
// so page script cannot see or change pending timers.
const char kTimersKey[] = "zezoPageTimers";
const char kExitMessage[] = "the page ended with host.exit";
const char kEndedMessage[] = "the page has ended";
// The Duktape callbacks are static and have no instance pointer, so they reach the runtime through
// this. Create sets it and Destroy clears it.
PageRuntime* g_runtime = nullptr;

void FatalHandler(void*, const char* message) {
    std::fprintf(stderr, "zezo-host: fatal script engine error: %s\n", message ? message : "");
    std::fflush(stdout);
    std::fflush(stderr);
    ExitProcess(exit_code::kScriptError);
}

// Writes the arguments as one line, flushed at once so output and plug-in activity interleave
// in the order they happened.
void WriteLine(duk_context* ctx, FILE* stream) {
    duk_idx_t count = duk_get_top(ctx);
    std::string line;
    for (duk_idx_t i = 0; i < count; ++i) {
        if (i) line += ' ';
        bool isPluginObject = false;
        // Only the flag is used here: a plug-in object is printed as fixed text and is not
        // converted by the engine.
        plugin_objects::Get(ctx, i, &isPluginObject);
        duk_size_t length = 0;
        const char* text;
        if (isPluginObject) {
            text = "[object NPObject]";
            length = std::strlen(text);
            line.append(text, length);
            continue;
        }
        // duk_safe_to_lstring catches anything a value's toString throws, so one bad argument
        // cannot abort the call. Its CESU-8 text is converted to UTF-8 for the stream.
        text = duk_safe_to_lstring(ctx, i, &length);
        line += Cesu8ToUtf8(text, length);
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

}  // namespace

void ReportUncaughtError(duk_context* ctx, const char* where) {
    if (!PageEnding()) {
        duk_size_t length = 0;
        const char* text = duk_safe_to_stacktrace(ctx, -1);
        length = text ? std::strlen(text) : 0;
        std::string utf8 = Cesu8ToUtf8(text ? text : "", length);
        std::fprintf(stderr, "zezo-host: uncaught error in %s: %s\n", where, utf8.c_str());
        std::fflush(stderr);
        EndPage(PageEnd::ScriptError, exit_code::kScriptError);
    }
    // The error is popped in both branches, so callers can rely on it being gone even when it was
    // not reported.
    duk_pop(ctx);
}

bool PageRuntime::Create(EventLoop* loop, std::string* error) {
    loop_ = loop;
    ctx_ = duk_create_heap(nullptr, nullptr, nullptr, nullptr, FatalHandler);
    if (!ctx_) {
        *error = "cannot create the script engine";
        return false;
    }
    // This is set before any global is installed, because every host function looks the runtime up
    // through it.
    g_runtime = this;
    plugin_objects::Init(ctx_);
    page_objects::Init(ctx_);
    InstallGlobals();
    loop_->SetTimerHandler([this](uint32_t id) { OnTimer(id); });
    duk_push_global_object(ctx_);
    // The global object is wrapped with one reference, which windowObject_ owns. A failed wrap
    // makes Create answer false.
    windowObject_ = page_objects::Wrap(ctx_, -1);
    duk_pop(ctx_);
    return windowObject_ != nullptr;
}

// Destroy can run twice, since each step is guarded and the pointers are nulled. The window
// reference is dropped and page objects are switched off before the heap goes. Clearing the timer
// handler stops the loop from calling OnTimer.
void PageRuntime::Destroy() {
    if (windowObject_) browser::Table()->releaseobject(windowObject_);
    windowObject_ = nullptr;
    if (ctx_) {
        page_objects::Shutdown();
        duk_destroy_heap(ctx_);
    }
    ctx_ = nullptr;
    if (g_runtime == this) g_runtime = nullptr;
    if (loop_) loop_->SetTimerHandler(nullptr);
}

// The global object stays at -1 throughout. Each namespace object is built at -1 and then stored
// into the global at -2, and host gets InstallHostTools' additions after its own functions.
void PageRuntime::InstallGlobals() {
    duk_push_global_object(ctx_);

    duk_push_object(ctx_);
    duk_push_c_function(ctx_, ConsoleLog, DUK_VARARGS);
    duk_put_prop_string(ctx_, -2, "log");
    duk_push_c_function(ctx_, ConsoleError, DUK_VARARGS);
    duk_put_prop_string(ctx_, -2, "error");
    duk_put_prop_string(ctx_, -2, "console");

    duk_push_object(ctx_);
    duk_push_c_function(ctx_, HostExit, 1);
    duk_put_prop_string(ctx_, -2, "exit");
    duk_push_c_function(ctx_, HostDestroyPlugin, 1);
    duk_put_prop_string(ctx_, -2, "destroyPlugin");
    duk_push_c_function(ctx_, HostEmbedPlugin, 0);
    duk_put_prop_string(ctx_, -2, "embedPlugin");
    InstallHostTools(ctx_, -1, loop_);
    duk_put_prop_string(ctx_, -2, "host");

    duk_push_c_function(ctx_, SetTimeout, DUK_VARARGS);
    duk_put_prop_string(ctx_, -2, "setTimeout");
    duk_push_c_function(ctx_, ClearTimeout, 1);
    duk_put_prop_string(ctx_, -2, "clearTimeout");

    // `window` as pages know it.
    duk_dup(ctx_, -1);
    // The global object is stored on itself as window, so window.x and x name the same property.
    duk_put_prop_string(ctx_, -2, "window");
    duk_pop(ctx_);

    duk_push_heap_stash(ctx_);
    // A bare object has no prototype, so a timer id cannot hit an inherited property.
    duk_push_bare_object(ctx_);
    duk_put_prop_string(ctx_, -2, kTimersKey);
    duk_pop(ctx_);
}

void PageRuntime::InstallPlugin(NPObject* scriptable) {
    duk_push_global_object(ctx_);
    // Push gives the proxy its own reference, which is why RunPage releases the one it got.
    plugin_objects::Push(ctx_, scriptable);
    duk_put_prop_string(ctx_, -2, "plugin");
    duk_pop(ctx_);
}

void PageRuntime::RunScript(const std::string& source, const std::string& fileName) {
    std::string text = source;
    // A UTF-8 byte order mark is dropped. The source and the file name are then converted to
    // CESU-8, the encoding Duktape takes.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    text = Utf8ToCesu8(text.data(), text.size());
    std::string name = Utf8ToCesu8(fileName.data(), fileName.size());
    duk_push_lstring(ctx_, name.data(), name.size());
    // The compile call takes the file name from the stack top and replaces it with the function or
    // the error. Either way one value is left for pcall or ReportUncaughtError.
    if (duk_pcompile_lstring_filename(ctx_, 0, text.data(), text.size()) != 0) {
        ReportUncaughtError(ctx_, "page script");
        return;
    }
    if (duk_pcall(ctx_, 0) != DUK_EXEC_SUCCESS) {
        ReportUncaughtError(ctx_, "page script");
        return;
    }
    duk_pop(ctx_);
}

bool PageRuntime::Evaluate(const NPString& script, NPVariant* result) {
    // An ended page evaluates nothing: the plug-in gets false and result stays untouched.
    if (PageEnding() || !script.UTF8Characters) return false;
    std::string text = Utf8ToCesu8(script.UTF8Characters, script.UTF8Length);
    duk_push_string(ctx_, "NPN_Evaluate");
    // DUK_COMPILE_EVAL compiles eval code, so the last expression statement's value is the result.
    // For example, '1+2' leaves 3.
    if (duk_pcompile_lstring_filename(ctx_, DUK_COMPILE_EVAL, text.data(), text.size()) != 0 ||
        duk_pcall(ctx_, 0) != DUK_EXEC_SUCCESS) {
        ReportUncaughtError(ctx_, "script evaluated by the plug-in");
        return false;
    }
    bool ok = ToVariant(ctx_, -1, result);
    duk_pop(ctx_);
    return ok;
}

// Each timer fires once. Its entry is read and then deleted, the stash and the table are removed
// from under it, and only the entry is left. A cleared timer has no entry and is ignored.
void PageRuntime::OnTimer(uint32_t id) {
    duk_context* ctx = ctx_;
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kTimersKey);
    duk_get_prop_index(ctx, -1, id);
    duk_del_prop_index(ctx, -2, id);
    duk_remove(ctx, -2);
    duk_remove(ctx, -2);
    if (!duk_is_array(ctx, -1)) {
        duk_pop(ctx);
        return;
    }
    // [entry] -> [fn undefined args...]
    auto length = static_cast<duk_idx_t>(duk_get_length(ctx, -1));
    // This makes room for the function, this and the arguments. If the stack cannot grow, the
    // timer is dropped without a report.
    if (!duk_check_stack(ctx, length + 4)) {
        duk_pop(ctx);
        return;
    }
    duk_idx_t entry = duk_get_top_index(ctx);
    duk_get_prop_index(ctx, entry, 0);
    duk_push_undefined(ctx);
    // Example: the entry [f, 'a', 'b'] has length 3, so f, undefined, 'a' and 'b' are pushed and
    // two arguments are passed, with this undefined.
    for (duk_idx_t i = 1; i < length; ++i) duk_get_prop_index(ctx, entry, static_cast<duk_uarridx_t>(i));
    // ReportUncaughtError pops the error itself, and a successful call's return value is popped
    // here, so either way only the entry remains.
    if (duk_pcall_method(ctx, length - 1) != DUK_EXEC_SUCCESS)
        ReportUncaughtError(ctx, "timer callback");
    else
        duk_pop(ctx);
    duk_pop(ctx);  // the entry
}

// ---- the page's global functions -----------------------------------------------------------

// After the page ended (host.exit, time limit, an uncaught error) a script that caught the
// unwinding error gets nothing more done: every host function throws again.
#define THROW_IF_PAGE_ENDED(ctx) \
    if (PageEnding()) return duk_error(ctx, DUK_ERR_ERROR, "%s", kEndedMessage)

duk_ret_t PageRuntime::ConsoleLog(duk_context* ctx) {
    THROW_IF_PAGE_ENDED(ctx);
    WriteLine(ctx, stdout);
    return 0;
}

duk_ret_t PageRuntime::ConsoleError(duk_context* ctx) {
    THROW_IF_PAGE_ENDED(ctx);
    WriteLine(ctx, stderr);
    return 0;
}

// Ends the page with the code; the Error thrown here (and the engine's timeout hook from now
// on) unwinds whatever script is running, even through try/catch.
duk_ret_t PageRuntime::HostExit(duk_context* ctx) {
    THROW_IF_PAGE_ENDED(ctx);
    // A missing code means 0. Anything else goes through ToInt32, so host.exit(3.9) exits with 3
    // and host.exit('x') with 0.
    int code = duk_is_undefined(ctx, 0) ? 0 : static_cast<int>(duk_to_int32(ctx, 0));
    // EndPage runs first, so ReportUncaughtError sees the page ending when this error escapes and
    // stays quiet.
    EndPage(PageEnd::Exit, code);
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", kExitMessage);
    return duk_throw(ctx);
}

duk_ret_t PageRuntime::HostDestroyPlugin(duk_context* ctx) {
    THROW_IF_PAGE_ENDED(ctx);
    NPObject* object = nullptr;
    // An undefined argument leaves object null, which the destroy callback takes to mean the
    // page's first plug-in.
    if (!duk_is_undefined(ctx, 0)) {
        bool isPluginObject = false;
        object = plugin_objects::Get(ctx, 0, &isPluginObject);
        if (!isPluginObject) return duk_type_error(ctx, "host.destroyPlugin: not a plug-in object");
        if (!object) {   // its instance is gone already
            duk_push_false(ctx);
            return 1;
        }
    }
    bool destroyed = g_runtime && g_runtime->destroyPlugin_ && g_runtime->destroyPlugin_(object);
    duk_push_boolean(ctx, destroyed);
    return 1;
}

duk_ret_t PageRuntime::HostEmbedPlugin(duk_context* ctx) {
    THROW_IF_PAGE_ENDED(ctx);
    // The reason is copied into this buffer and the std::string's block is closed before
    // duk_error, which does not return. Reasons are cut at 255 bytes.
    static char reason[256];
    NPObject* object = nullptr;
    {
        std::string error = "no embedding possible";
        if (g_runtime && g_runtime->embedPlugin_) object = g_runtime->embedPlugin_(&error);
        std::snprintf(reason, sizeof reason, "%s", error.c_str());
    }
    if (!object) return duk_error(ctx, DUK_ERR_ERROR, "host.embedPlugin: %s", reason);
    plugin_objects::Push(ctx, object);
    browser::Table()->releaseobject(object);  // the proxy holds its own
    return 1;
}

duk_ret_t PageRuntime::SetTimeout(duk_context* ctx) {
    THROW_IF_PAGE_ENDED(ctx);
    if (!duk_is_callable(ctx, 0)) return duk_type_error(ctx, "setTimeout needs a function");
    double delay = duk_get_top(ctx) > 1 ? duk_to_number(ctx, 1) : 0;
    // Both setTimeout(f) and setTimeout(f, -5) get delay 0. Delays are capped at 2147483647 ms
    // before the cast to uint32_t.
    if (!(delay > 0)) delay = 0;                 // NaN and negative delays mean now
    if (delay > 2147483647.0) delay = 2147483647.0;
    duk_idx_t count = duk_get_top(ctx);
    // The entry is [f, extra args...]: call argument i goes to index i - 1, so setTimeout(f, 10,
    // 'a') stores [f, 'a'].
    duk_push_array(ctx);
    duk_dup(ctx, 0);
    duk_put_prop_index(ctx, -2, 0);
    for (duk_idx_t i = 2; i < count; ++i) {
        duk_dup(ctx, i);
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i - 1));
    }
    // The loop's id is both the table key and setTimeout's return value, so clearTimeout can
    // cancel the timer and drop the entry with it.
    uint32_t id = g_runtime->loop_->AddTimer(static_cast<uint32_t>(delay));
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kTimersKey);
    // The stack is now [args..., entry, stash, timers], so -3 is the entry.
    duk_dup(ctx, -3);
    duk_put_prop_index(ctx, -2, id);
    duk_push_uint(ctx, id);
    return 1;
}

duk_ret_t PageRuntime::ClearTimeout(duk_context* ctx) {
    // Unlike the other functions, this one does not throw once the page has ended. Non-numbers and
    // ids outside 1..4294967295 are ignored, and fractions are truncated, so 7.5 clears timer 7.
    if (!duk_is_number(ctx, 0)) return 0;
    double value = duk_get_number(ctx, 0);
    if (!(value >= 1 && value <= 4294967295.0)) return 0;
    auto id = static_cast<uint32_t>(value);
    g_runtime->loop_->CancelTimer(id);
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kTimersKey);
    duk_del_prop_index(ctx, -1, id);
    return 0;
}
