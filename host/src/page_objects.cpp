/*
 * Wraps page script values as NPObjects that the plug-in can hold, call and inspect. Wrap stores
 * the value in a heap-stash object under a fresh numeric key kept in the PageObject. Each NPClass
 * entry pushes that value back by its key, converts the plug-in's arguments and runs a body under
 * duk_safe_call. A script error becomes a false return, reported as an uncaught page error.
 * Deallocate deletes the stash entry. Init must come before Wrap, and after Shutdown the entries
 * return false without touching script.
 */
#include "page_objects.h"

#include <string>

#include "browser_table.h"
#include "identifiers.h"
#include "page_runtime.h"
#include "page_state.h"
#include "text_utf8.h"
#include "variant_convert.h"

// The plug-in calls these entries from its own frames (often from inside its window
// procedure). Duktape reports errors with longjmp, which must never cross the plug-in's
// frames: every piece of script work runs inside duk_safe_call, whose bodies hold no C++
// objects, and errors come back here as return codes.

namespace page_objects {
namespace {

// Name of the heap-stash object that maps keys to wrapped values. Script cannot reach the heap
// stash, so only this code gets at those values.
const char kStashKey[] = "zezoPageObjects";

struct PageObject : NPObject {
    uint32_t key;
};

duk_context* g_ctx = nullptr;
uint32_t g_nextKey = 1;

// One request to a body below; the target is on top of the stack on entry. duk_safe_call
// makes no new activation, so the body finds it by the stack top, not at index 0.
struct Request {
    bool keyIsString;
    const char* keyText;      // CESU-8
    int32_t keyNumber;
    const NPVariant* args;
    uint32_t argCount;
    const NPVariant* value;
    // A body sets this when the member or target cannot be called or constructed. The entry then
    // returns false even though no script error occurred.
    bool notCallable;
};

// An integer key is pushed as a number, which Duktape uses as an index property name, so
// identifier 2 reaches arr[2].
void PushKey(duk_context* ctx, const Request* r) {
    if (r->keyIsString)
        duk_push_string(ctx, r->keyText);
    else
        duk_push_int(ctx, r->keyNumber);
}

void PushArgs(duk_context* ctx, const Request* r) {
    for (uint32_t i = 0; i < r->argCount; ++i) PushVariant(ctx, r->args[i]);
}

duk_ret_t InvokeBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    auto* r = static_cast<Request*>(udata);
    PushKey(ctx, r);
    // This leaves the member on the stack. A missing member reads as undefined, which is not
    // callable.
    duk_get_prop(ctx, target);
    if (!duk_is_callable(ctx, -1)) {
        r->notCallable = true;
        return 0;
    }
    // The target is duplicated as this, sitting between the function and the arguments as
    // duk_call_method expects.
    duk_dup(ctx, target);
    PushArgs(ctx, r);
    duk_call_method(ctx, static_cast<duk_idx_t>(r->argCount));
    return 1;
}

duk_ret_t InvokeDefaultBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    auto* r = static_cast<Request*>(udata);
    if (!duk_is_callable(ctx, target)) {
        r->notCallable = true;
        return 0;
    }
    duk_dup(ctx, target);
    duk_push_undefined(ctx);
    PushArgs(ctx, r);
    duk_call_method(ctx, static_cast<duk_idx_t>(r->argCount));
    return 1;
}

duk_ret_t ConstructBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    auto* r = static_cast<Request*>(udata);
    if (!duk_is_constructable(ctx, target)) {
        r->notCallable = true;
        return 0;
    }
    duk_dup(ctx, target);
    PushArgs(ctx, r);
    duk_new(ctx, static_cast<duk_idx_t>(r->argCount));
    return 1;
}

duk_ret_t HasMethodBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    PushKey(ctx, static_cast<Request*>(udata));
    duk_get_prop(ctx, target);
    duk_push_boolean(ctx, duk_is_callable(ctx, -1));
    return 1;
}

duk_ret_t HasPropertyBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    PushKey(ctx, static_cast<Request*>(udata));
    // duk_has_prop searches the prototype chain, so inherited members also count as present.
    duk_push_boolean(ctx, duk_has_prop(ctx, target));
    return 1;
}

duk_ret_t GetPropertyBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    PushKey(ctx, static_cast<Request*>(udata));
    duk_get_prop(ctx, target);
    return 1;
}

duk_ret_t SetPropertyBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    auto* r = static_cast<Request*>(udata);
    PushKey(ctx, r);
    PushVariant(ctx, *r->value);
    duk_push_boolean(ctx, duk_put_prop(ctx, target));
    return 1;
}

duk_ret_t RemovePropertyBody(duk_context* ctx, void* udata) {
    duk_idx_t target = duk_get_top_index(ctx);
    PushKey(ctx, static_cast<Request*>(udata));
    duk_push_boolean(ctx, duk_del_prop(ctx, target));
    return 1;
}

duk_ret_t KeysBody(duk_context* ctx, void*) {
    duk_idx_t target = duk_get_top_index(ctx);
    duk_push_array(ctx);
    // Lists only the object's own enumerable properties, so inherited members that HasProperty
    // would find do not appear.
    duk_enum(ctx, target, DUK_ENUM_OWN_PROPERTIES_ONLY);
    duk_uarridx_t next = 0;
    while (duk_next(ctx, -1, 0)) duk_put_prop_index(ctx, -3, next++);
    duk_pop(ctx);
    return 1;
}

PageObject* Self(NPObject* object) { return static_cast<PageObject*>(object); }

// Pushes stash[kStashKey][key] and then removes both containers, leaving just the value. An
// unknown key gives undefined.
void PushStashed(duk_context* ctx, uint32_t key) {
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kStashKey);
    duk_get_prop_index(ctx, -1, key);
    duk_remove(ctx, -2);
    duk_remove(ctx, -2);
}

// Runs body on the object with the request; leaves its one result on the stack above top.
// False when script threw: reported as an uncaught error of the page (unless the page is
// already ending, when script is being stopped on purpose).
bool Run(NPObject* object, duk_safe_call_function body, Request* request, const char* what) {
    duk_context* ctx = g_ctx;
    if (!ctx || PageEnding()) return false;
    // Reserves stack room for the target, key, function, this and every argument, plus spare. If
    // that fails, the entry simply returns false.
    if (!duk_check_stack(ctx, static_cast<duk_idx_t>(request->argCount) + 8)) return false;
    PushStashed(ctx, Self(object)->key);
    // The one input (the target) is consumed and one result takes its place on the stack.
    if (duk_safe_call(ctx, body, request, 1, 1) == DUK_EXEC_SUCCESS) return true;
    ReportUncaughtError(ctx, what);
    return false;
}

// The member an identifier names: its text (CESU-8, kept in *text) or its integer.
bool MakeRequest(NPIdentifier name, std::string* text, Request* r) {
    *r = Request{};
    std::string utf8;
    // A string name is kept as CESU-8 in *text, which must outlive the request because keyText
    // points into it. Any other handle must be a known integer identifier, or the entry fails.
    if (browser::IdentifierText(name, &utf8)) {
        *text = Utf8ToCesu8(utf8.data(), utf8.size());
        r->keyIsString = true;
        r->keyText = text->c_str();
        return true;
    }
    return browser::IdentifierInt(name, &r->keyNumber);
}

std::string Describe(const char* entry, const std::string& name) {
    // Adds the member name, converted back to UTF-8, to the entry's wording for error reports. An
    // integer key adds nothing.
    return std::string(entry) + (name.empty() ? "" : " " + Cesu8ToUtf8(name.data(), name.size()));
}

// Entries of the NPClass ------------------------------------------------------------------

NPObject* Allocate(NPP, NPClass*) { return new PageObject{{nullptr, 0}, 0}; }

// Deleting the stash entry lets the script engine collect the value once no script still refers to
// it.
void Deallocate(NPObject* object) {
    if (g_ctx) {
        duk_push_heap_stash(g_ctx);
        duk_get_prop_string(g_ctx, -1, kStashKey);
        duk_del_prop_index(g_ctx, -1, Self(object)->key);
        duk_pop_2(g_ctx);
    }
    delete Self(object);
}

bool Invoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    std::string text;
    Request r;
    if (!MakeRequest(name, &text, &r)) return false;
    r.args = args;
    r.argCount = argCount;
    duk_context* ctx = g_ctx;
    if (!Run(object, InvokeBody, &r, Describe("call of page function", text).c_str())) return false;
    // A member that is not callable fails the call. Otherwise ToVariant converts the script result
    // into the plug-in's variant.
    bool ok = !r.notCallable && ToVariant(ctx, -1, result);
    duk_pop(ctx);
    return ok;
}

bool InvokeDefault(NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    Request r{};
    r.args = args;
    r.argCount = argCount;
    duk_context* ctx = g_ctx;
    if (!Run(object, InvokeDefaultBody, &r, "call of a page function")) return false;
    bool ok = !r.notCallable && ToVariant(ctx, -1, result);
    duk_pop(ctx);
    return ok;
}

bool Construct(NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    Request r{};
    r.args = args;
    r.argCount = argCount;
    duk_context* ctx = g_ctx;
    if (!Run(object, ConstructBody, &r, "construction of a page object")) return false;
    bool ok = !r.notCallable && ToVariant(ctx, -1, result);
    duk_pop(ctx);
    return ok;
}

// HasMethod, HasProperty, SetProperty and RemoveProperty all reduce to the boolean their body
// pushed. A thrown error or an unknown identifier also gives false.
bool BooleanEntry(NPObject* object, NPIdentifier name, duk_safe_call_function body, const NPVariant* value,
                  const char* what) {
    std::string text;
    Request r;
    if (!MakeRequest(name, &text, &r)) return false;
    r.value = value;
    duk_context* ctx = g_ctx;
    if (!Run(object, body, &r, Describe(what, text).c_str())) return false;
    bool answer = duk_get_boolean(ctx, -1) != 0;
    duk_pop(ctx);
    return answer;
}

bool HasMethod(NPObject* object, NPIdentifier name) {
    return BooleanEntry(object, name, HasMethodBody, nullptr, "lookup of page member");
}

bool HasProperty(NPObject* object, NPIdentifier name) {
    return BooleanEntry(object, name, HasPropertyBody, nullptr, "lookup of page property");
}

bool SetProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
    return BooleanEntry(object, name, SetPropertyBody, value, "write of page property");
}

bool RemoveProperty(NPObject* object, NPIdentifier name) {
    return BooleanEntry(object, name, RemovePropertyBody, nullptr, "removal of page property");
}

bool GetProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
    std::string text;
    Request r;
    if (!MakeRequest(name, &text, &r)) return false;
    duk_context* ctx = g_ctx;
    if (!Run(object, GetPropertyBody, &r, Describe("read of page property", text).c_str())) return false;
    bool ok = ToVariant(ctx, -1, result);
    duk_pop(ctx);
    return ok;
}

bool Enumerate(NPObject* object, NPIdentifier** ids, uint32_t* count) {
    Request r{};
    duk_context* ctx = g_ctx;
    if (!Run(object, KeysBody, &r, "enumeration of a page object")) return false;
    // The key array's length sizes a buffer from the browser allocator, and the plug-in receives
    // ownership of that buffer.
    auto length = static_cast<uint32_t>(duk_get_length(ctx, -1));
    auto* out = static_cast<NPIdentifier*>(browser::Table()->memalloc(length * sizeof(NPIdentifier)));
    if (!out) {
        duk_pop(ctx);
        return false;
    }
    for (uint32_t i = 0; i < length; ++i) {
        duk_get_prop_index(ctx, -1, i);
        duk_size_t size = 0;
        const char* key = duk_get_lstring(ctx, -1, &size);
        // Every key becomes a string identifier, so an array's index keys come back as strings
        // such as "0", not as integer identifiers.
        out[i] = browser::StringIdentifier(key ? Cesu8ToUtf8(key, size).c_str() : "");
        duk_pop(ctx);
    }
    duk_pop(ctx);
    *ids = out;
    *count = length;
    return true;
}

// The fields follow NPClass order: version, allocate, deallocate, invalidate (none here), then the
// entries. NP_CLASS_STRUCT_VERSION_CTOR declares that construct is present.
NPClass g_class = {
    NP_CLASS_STRUCT_VERSION_CTOR, Allocate,      Deallocate,  nullptr,        HasMethod,
    Invoke,                       InvokeDefault, HasProperty, GetProperty,    SetProperty,
    RemoveProperty,               Enumerate,     Construct,
};

}  // namespace

// Creates the empty key-to-value stash object. It is a bare object, so no inherited properties can
// answer a key lookup.
void Init(duk_context* ctx) {
    g_ctx = ctx;
    duk_push_heap_stash(ctx);
    duk_push_bare_object(ctx);
    duk_put_prop_string(ctx, -2, kStashKey);
    duk_pop(ctx);
}

void Shutdown() { g_ctx = nullptr; }

NPObject* Wrap(duk_context* ctx, duk_idx_t idx) {
    idx = duk_normalize_index(ctx, idx);
    // createobject with this class calls Allocate and returns a PageObject holding one reference,
    // which the caller owns.
    NPObject* object = browser::Table()->createobject(nullptr, &g_class);
    if (!object) return nullptr;
    // A key is taken only after creation succeeds, so a failed createobject uses none.
    Self(object)->key = g_nextKey++;
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kStashKey);
    duk_dup(ctx, idx);
    duk_put_prop_index(ctx, -2, Self(object)->key);
    duk_pop_2(ctx);
    return object;
}

bool PushTarget(duk_context* ctx, NPObject* object) {
    // Only objects made by Wrap have a stash key. For any other class this returns false and
    // pushes nothing. After Shutdown, a wrapped object pushes undefined.
    if (object->_class != &g_class) return false;
    if (g_ctx)
        PushStashed(ctx, Self(object)->key);
    else
        duk_push_undefined(ctx);
    return true;
}

}  // namespace page_objects
