/*
 * Shows the plug-in's NPObjects to page script as Duktape proxies and keeps each proxy's NPObject
 * reference. Push retains the object under a fresh id in g_refs and builds a bare target that
 * holds the id in a hidden key and has a finalizer; the proxy uses the shared handler that Init
 * must first store in the heap stash. Every trap and method function runs behind a wrapper that
 * refuses once the page is ending and throws only after the C++ helper has returned. ReleaseAll,
 * ReleaseOf and the finalizer erase ids from g_refs, so a proxy or saved method whose id is gone
 * reports kInstanceGone.
 */
#include "plugin_objects.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "browser_table.h"
#include "identifiers.h"
#include "page_state.h"
#include "text_utf8.h"
#include "variant_convert.h"

// Duktape reports errors with longjmp: every function here that may throw does its work in
// a helper that leaves either the result or an error object on the stack and returns, so no
// C++ object is alive when duk_throw runs.

namespace plugin_objects {

const char kInstanceGone[] = "the plug-in instance has been destroyed";
const char kCallFailed[] = "Error calling method on NPObject.";
const char kPageEnded[] = "the page has ended";

namespace {

const char kRefKey[] = DUK_HIDDEN_SYMBOL("npobjectRef");
const char kNameKey[] = DUK_HIDDEN_SYMBOL("npMethodName");
const char kHandlerKey[] = "zezoPluginObjectHandler";
// Returned by a helper to say an error object is on the stack and the wrapper must throw it.
constexpr int kThrow = -1;

// Ids come from g_nextRef and are never handed out again here, so a dropped id never comes back
// pointing at another object.
std::map<uint32_t, NPObject*> g_refs;  // proxy reference id -> referenced object
uint32_t g_nextRef = 1;

NPObject* RefObject(duk_context* ctx, duk_idx_t holder) {
    // Reading the key pushes a value either way, hence the pop on both paths. A holder without the
    // key, or one whose id was dropped, gives null.
    if (!duk_get_prop_string(ctx, holder, kRefKey)) {
        duk_pop(ctx);
        return nullptr;
    }
    auto id = static_cast<uint32_t>(duk_get_uint(ctx, -1));
    duk_pop(ctx);
    auto found = g_refs.find(id);
    return found == g_refs.end() ? nullptr : found->second;
}

int PushError(duk_context* ctx, const std::string& utf8Message) {
    // Duktape strings are CESU-8, so the message is converted before it becomes the error's text.
    std::string text = Utf8ToCesu8(utf8Message.data(), utf8Message.size());
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", text.c_str());
    return kThrow;
}

// A name as the plug-in sees it: array indexes as integer identifiers, as browsers do.
NPIdentifier IdentifierOf(const std::string& name) {
    // Only canonical decimal of up to ten digits qualifies: "42" becomes the integer 42, while
    // "042", "-1" and "4294967296" (above the int32 range) stay string identifiers.
    if (!name.empty() && name.size() <= 10 && (name == "0" || name[0] != '0') &&
        name.find_first_not_of("0123456789") == std::string::npos) {
        long long value = std::atoll(name.c_str());
        if (value <= 2147483647LL) return browser::IntIdentifier(static_cast<int32_t>(value));
    }
    return browser::StringIdentifier(name.c_str());
}

std::string KeyText(duk_context* ctx, duk_idx_t idx) {
    duk_size_t length = 0;
    // A key that is not a string gives null here, and so an empty name.
    const char* text = duk_get_lstring(ctx, idx, &length);
    return text ? Cesu8ToUtf8(text, length) : std::string();
}

// What a call into the plug-in left: its exception text, if it set one.
int FinishCall(duk_context* ctx, bool ok, NPVariant* result, bool isMethodCall) {
    std::string exception;
    // An exception the plug-in set wins over the call's own result, which is still released.
    if (browser::TakeException(&exception)) {
        browser::Table()->releasevariantvalue(result);
        return PushError(ctx, exception);
    }
    if (!ok) {
        // A failed invoke throws, while a failed property read just reads as undefined.
        if (isMethodCall) return PushError(ctx, kCallFailed);
        duk_push_undefined(ctx);
        return 1;
    }
    PushVariant(ctx, *result);
    browser::Table()->releasevariantvalue(result);
    return 1;
}

// ---- method functions ------------------------------------------------------------------

int CallMethod(duk_context* ctx) {
    duk_idx_t argCount = duk_get_top(ctx);
    // The method's object id and name travel on the function itself; they are read here and popped
    // before any call.
    duk_push_current_function(ctx);
    NPObject* object = RefObject(ctx, -1);
    duk_get_prop_string(ctx, -1, kNameKey);
    std::string name = KeyText(ctx, -1);
    duk_pop_2(ctx);
    if (!object) return PushError(ctx, kInstanceGone);

    std::vector<NPVariant> args(static_cast<size_t>(argCount));
    for (duk_idx_t i = 0; i < argCount; ++i) {
        // ToVariant fails only for a plug-in proxy whose reference is gone; the i arguments
        // converted so far are released.
        if (!ToVariant(ctx, i, &args[i])) {
            ReleaseVariants(args.data(), static_cast<uint32_t>(i));
            return PushError(ctx, kInstanceGone);
        }
    }
    NPNetscapeFuncs* b = browser::Table();
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    b->retainobject(object);  // the page may destroy the instance from inside the call
    // Cleared first so any exception taken afterwards came from this invoke.
    browser::ClearException();
    bool ok = b->invoke(nullptr, object, IdentifierOf(name), args.data(), static_cast<uint32_t>(argCount), &result);
    b->releaseobject(object);
    // The arguments are released after the call, whether it succeeded or not.
    ReleaseVariants(args.data(), static_cast<uint32_t>(argCount));
    return FinishCall(ctx, ok, &result, true);
}

duk_ret_t MethodFunction(duk_context* ctx) {
    int pushed = PageEnding() ? PushError(ctx, kPageEnded) : CallMethod(ctx);
    if (pushed == kThrow) return duk_throw(ctx);
    return pushed;
}

void PushMethod(duk_context* ctx, uint32_t refId, const std::string& name) {
    // Each read of a method makes a new function that holds the proxy's id rather than the object,
    // so a method kept after the instance is destroyed throws kInstanceGone when called.
    duk_push_c_function(ctx, MethodFunction, DUK_VARARGS);
    duk_push_uint(ctx, refId);
    duk_put_prop_string(ctx, -2, kRefKey);
    std::string text = Utf8ToCesu8(name.data(), name.size());
    duk_push_lstring(ctx, text.data(), text.size());
    duk_put_prop_string(ctx, -2, kNameKey);
}

// ---- proxy traps: [target, key, ...] ---------------------------------------------------

int GetTrap(duk_context* ctx) {
    if (duk_is_symbol(ctx, 1)) {  // Symbol.toPrimitive and friends: NPAPI has no such names
        duk_push_undefined(ctx);
        return 1;
    }
    NPObject* object = RefObject(ctx, 0);
    if (!object) return PushError(ctx, kInstanceGone);
    duk_get_prop_string(ctx, 0, kRefKey);
    auto refId = static_cast<uint32_t>(duk_get_uint(ctx, -1));
    duk_pop(ctx);
    std::string name = KeyText(ctx, 1);
    NPIdentifier id = IdentifierOf(name);
    NPNetscapeFuncs* b = browser::Table();
    b->retainobject(object);
    browser::ClearException();
    int pushed;
    // Properties are asked before methods, so a name the object answers both ways reads as its
    // property value.
    if (b->hasproperty(nullptr, object, id)) {
        NPVariant result;
        bool ok = b->getproperty(nullptr, object, id, &result);
        pushed = FinishCall(ctx, ok, &result, false);
    } else if (b->hasmethod(nullptr, object, id)) {
        PushMethod(ctx, refId, name);
        pushed = 1;
    } else {
        std::string exception;
        // A failed hasMethod may have set an exception; without one, an unknown name reads as
        // undefined.
        pushed = browser::TakeException(&exception) ? PushError(ctx, exception) : (duk_push_undefined(ctx), 1);
    }
    b->releaseobject(object);
    return pushed;
}

int HasTrap(duk_context* ctx) {
    NPObject* object = RefObject(ctx, 0);
    if (!object) return PushError(ctx, kInstanceGone);
    bool found = false;
    // Symbol keys are never reported as present.
    if (!duk_is_symbol(ctx, 1)) {
        NPIdentifier id = IdentifierOf(KeyText(ctx, 1));
        NPNetscapeFuncs* b = browser::Table();
        found = b->hasproperty(nullptr, object, id) || b->hasmethod(nullptr, object, id);
    }
    duk_push_boolean(ctx, found);
    return 1;
}

int SetTrap(duk_context* ctx) {
    NPObject* object = RefObject(ctx, 0);
    if (!object) return PushError(ctx, kInstanceGone);
    if (duk_is_symbol(ctx, 1)) {
        // Symbol keys are accepted and dropped; answering true keeps a strict-mode assignment from
        // throwing.
        duk_push_true(ctx);
        return 1;
    }
    NPVariant value;
    // Index 2 is the value being assigned, since the trap gets target, key, value and receiver.
    if (!ToVariant(ctx, 2, &value)) return PushError(ctx, kInstanceGone);
    browser::ClearException();
    // A property the plug-in does not keep is dropped silently, as browsers do.
    browser::Table()->setproperty(nullptr, object, IdentifierOf(KeyText(ctx, 1)), &value);
    // The variant stays this side's, so it is released once the plug-in has been given it.
    browser::Table()->releasevariantvalue(&value);
    std::string exception;
    if (browser::TakeException(&exception)) return PushError(ctx, exception);
    duk_push_true(ctx);
    return 1;
}

int DeleteTrap(duk_context* ctx) {
    NPObject* object = RefObject(ctx, 0);
    if (!object) return PushError(ctx, kInstanceGone);
    // The answer is true whether or not the plug-in removed anything.
    if (!duk_is_symbol(ctx, 1)) browser::Table()->removeproperty(nullptr, object, IdentifierOf(KeyText(ctx, 1)));
    duk_push_true(ctx);
    return 1;
}

int OwnKeysTrap(duk_context* ctx) {
    NPObject* object = RefObject(ctx, 0);
    if (!object) return PushError(ctx, kInstanceGone);
    NPIdentifier* ids = nullptr;
    uint32_t count = 0;
    duk_push_array(ctx);
    if (browser::Table()->enumerate(nullptr, object, &ids, &count) && ids) {
        duk_uarridx_t next = 0;
        // next counts only the names kept, so identifiers that are neither text nor integer leave
        // no holes in the array.
        for (uint32_t i = 0; i < count; ++i) {
            std::string text;
            int32_t number = 0;
            if (browser::IdentifierText(ids[i], &text))
                text = Utf8ToCesu8(text.data(), text.size());
            else if (browser::IdentifierInt(ids[i], &number))
                text = std::to_string(number);
            else
                continue;
            duk_push_lstring(ctx, text.data(), text.size());
            // Duktape takes enumerability from the target: mirror the name there (a plain,
            // configurable slot that no trap answer can contradict).
            duk_dup(ctx, -1);
            duk_push_undefined(ctx);
            duk_put_prop(ctx, 0);
            duk_put_prop_index(ctx, -2, next++);
        }
    }
    // The identifier array is the browser's allocation, freed even when enumerate failed but set
    // it.
    if (ids) browser::Table()->memfree(ids);
    return 1;
}

template <int (*Trap)(duk_context*)>
duk_ret_t Entry(duk_context* ctx) {
    // One instance per trap: the page-ending check and the throw after the helper has returned are
    // common to all of them.
    int pushed = PageEnding() ? PushError(ctx, kPageEnded) : Trap(ctx);
    if (pushed == kThrow) return duk_throw(ctx);
    return pushed;
}

duk_ret_t Finalize(duk_context* ctx) {
    // Index 0 is the collected target. Its id is still in g_refs only if ReleaseAll or ReleaseOf
    // has not dropped it, so each reference is released once.
    if (duk_get_prop_string(ctx, 0, kRefKey)) {
        auto found = g_refs.find(static_cast<uint32_t>(duk_get_uint(ctx, -1)));
        if (found != g_refs.end()) {
            NPObject* object = found->second;
            g_refs.erase(found);
            browser::Table()->releaseobject(object);
        }
    }
    return 0;
}

}  // namespace

void Init(duk_context* ctx) {
    duk_push_heap_stash(ctx);
    duk_push_object(ctx);
    // The argument counts match what Duktape passes each trap; the null entry ends the list.
    const duk_function_list_entry traps[] = {
        {"get", Entry<GetTrap>, 3},          {"has", Entry<HasTrap>, 2},
        {"set", Entry<SetTrap>, 4},          {"deleteProperty", Entry<DeleteTrap>, 2},
        {"ownKeys", Entry<OwnKeysTrap>, 1},  {nullptr, nullptr, 0},
    };
    duk_put_function_list(ctx, -1, traps);
    // Stored in the heap stash so Push can find the one handler all proxies share.
    duk_put_prop_string(ctx, -2, kHandlerKey);
    duk_pop(ctx);
}

void Push(duk_context* ctx, NPObject* object) {
    uint32_t id = g_nextRef++;
    g_refs[id] = browser::Table()->retainobject(object);
    // A bare target: no prototype and no own properties that a trap's answer could contradict.
    duk_push_bare_object(ctx);
    duk_push_uint(ctx, id);
    duk_put_prop_string(ctx, -2, kRefKey);
    // The finalizer sits on the target, which only the proxy reaches, so it runs once the target
    // can no longer be reached.
    duk_push_c_function(ctx, Finalize, 1);
    duk_set_finalizer(ctx, -2);
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kHandlerKey);
    // Leaves target and handler on top, which duk_push_proxy replaces with the proxy.
    duk_remove(ctx, -2);
    duk_push_proxy(ctx, 0);
}

NPObject* Get(duk_context* ctx, duk_idx_t idx, bool* isPluginObject) {
    *isPluginObject = false;
    // Functions are left out because method functions carry the same hidden key; without this
    // check, a method passed to the plug-in would go as its object.
    if (!duk_is_object(ctx, idx) || duk_is_function(ctx, idx)) return nullptr;
    // Hidden keys bypass the traps and read the proxy's target.
    if (!duk_get_prop_string(ctx, idx, kRefKey)) {
        duk_pop(ctx);
        return nullptr;
    }
    *isPluginObject = true;
    auto found = g_refs.find(static_cast<uint32_t>(duk_get_uint(ctx, -1)));
    duk_pop(ctx);
    return found == g_refs.end() ? nullptr : found->second;
}

void ReleaseAll() {
    // Releasing may run the plug-in's deallocate, which may reach back here: take the set first.
    std::vector<NPObject*> refs;
    for (auto& ref : g_refs) refs.push_back(ref.second);
    g_refs.clear();
    for (NPObject* object : refs) browser::Table()->releaseobject(object);
}

void ReleaseOf(NPP npp) {
    std::vector<NPObject*> refs;
    // erase returns the next iterator, so entries go while the walk goes on; as in ReleaseAll, the
    // releases wait until the map is settled.
    for (auto ref = g_refs.begin(); ref != g_refs.end();) {
        if (browser::OwnerOf(ref->second) == npp) {
            refs.push_back(ref->second);
            ref = g_refs.erase(ref);
        } else {
            ++ref;
        }
    }
    for (NPObject* object : refs) browser::Table()->releaseobject(object);
}

}  // namespace plugin_objects
