// A small NPAPI plug-in that exercises the host's browser side: value crossing, exceptions,
// page callbacks (direct, from its window procedure and through NPN_PluginThreadAsyncCall),
// object results and the teardown of the instance from inside a callback. It prints what it
// sees happen to its objects so that the tests can check the host's reference counting.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "frame/np_interface.h"

namespace {

// The only type the plug-in declares, returned by NP_GetMIMEDescription.
const char kMimeType[] = "application/x-zezo-host-test";
const wchar_t kWindowClass[] = L"ZezoHostTestPluginWindow";
// Window property that links the plug-in's child window to its Instance, so WindowProc can find
// the instance from the window handle alone.
const wchar_t kInstanceProperty[] = L"ZezoHostTestInstance";
// Private message posted by the postMessage method; its handling calls the page later, from the
// message loop rather than from inside a script call.
constexpr UINT kPageMessage = WM_APP + 5;

// Set by NP_Initialize; every browser call below goes through it, so nothing may run before
// initialization.
NPNetscapeFuncs* g_browser = nullptr;
// Incremented in Allocate and decremented in Deallocate; NP_Shutdown prints it so the tests can
// see objects the host never released.
int g_liveObjects = 0;

void Say(const std::string& line) {
    std::printf("test plug-in: %s\n", line.c_str());
    std::fflush(stdout);
}

struct Instance;

// The NPObject header comes first so that the NPObject pointers the browser passes back can be
// cast to TestObject. instance is cleared by Invalidate, and root marks the instance's scriptable
// object in the printed messages.
struct TestObject : NPObject {
    Instance* instance;
    bool root;
};

// Per-instance state, stored in npp->pdata from New until Destroy. scriptable, window and kept are
// each created or retained at most once at a time and released in Destroy.
struct Instance {
    NPP npp;
    TestObject* scriptable = nullptr;
    HWND window = nullptr;
    NPObject* kept = nullptr;  // a page function kept for later
};

NPClass* TestClass();

// The browser's UTF-8 copy is freed at once; a null result gives an empty name, which no method or
// property matches.
std::string Name(NPIdentifier id) {
    NPUTF8* text = g_browser->utf8fromidentifier(id);
    std::string name = text ? text : "";
    if (text) g_browser->memfree(text);
    return name;
}

// The buffer comes from the browser's allocator so that the receiver can free it with
// releasevariantvalue. The terminating NUL is copied, but the variant's length excludes it.
void SetString(const std::string& text, NPVariant* result) {
    auto* copy = static_cast<NPUTF8*>(g_browser->memalloc(static_cast<uint32_t>(text.size() + 1)));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    STRINGN_TO_NPVARIANT(copy, static_cast<uint32_t>(text.size()), *result);
}

// Formats a variant for the describe method; 7 gives "Int32:7", 1.5 gives "Double:1.5" and a
// string gives its text after "String:".
std::string Describe(const NPVariant& v) {
    char number[64];
    switch (v.type) {
    case NPVariantType_Void: return "Void";
    case NPVariantType_Null: return "Null";
    case NPVariantType_Bool: return v.value.boolValue ? "Bool:true" : "Bool:false";
    case NPVariantType_Int32: std::snprintf(number, sizeof number, "Int32:%d", v.value.intValue); return number;
    case NPVariantType_Double: std::snprintf(number, sizeof number, "Double:%g", v.value.doubleValue); return number;
    case NPVariantType_String:
        return "String:" + std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length);
    case NPVariantType_Object: return "Object";
    }
    return "?";
}

// A copy the receiver owns, as NPAPI results must be.
void Copy(const NPVariant& from, NPVariant* to) {
    // Strings get a fresh buffer and objects an extra reference; the other types hold no
    // resources, so a plain copy is enough.
    if (from.type == NPVariantType_String)
        SetString(std::string(from.value.stringValue.UTF8Characters, from.value.stringValue.UTF8Length), to);
    else if (from.type == NPVariantType_Object)
        OBJECT_TO_NPVARIANT(g_browser->retainobject(from.value.objectValue), *to);
    else
        *to = from;
}

// Calls a page function; the result (owned by the caller) or the string "call failed".
void CallPage(NPP npp, const std::string& function, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    NPObject* window = nullptr;
    // getvalue hands over a reference to the window object, which is released after the call.
    if (g_browser->getvalue(npp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR || !window) {
        SetString("no window object", result);
        return;
    }
    // The result is set to void before the invoke, so releasing it after a failed call frees
    // nothing that was never set.
    VOID_TO_NPVARIANT(*result);
    bool ok = g_browser->invoke(npp, window, g_browser->getstringidentifier(function.c_str()), args, argCount, result);
    g_browser->releaseobject(window);
    if (!ok) {
        // Whatever the failed invoke left in result is released before the text overwrites it.
        g_browser->releasevariantvalue(result);
        SetString("call failed", result);
    }
}

// A non-string argument becomes an empty text.
std::string Text(const NPVariant& v) {
    return v.type == NPVariantType_String ? std::string(v.value.stringValue.UTF8Characters, v.value.stringValue.UTF8Length)
                                          : std::string();
}

// Dispatches by method name. Any name or argument count not matched below falls through to false
// without an exception. An invalidated object throws instead of touching its deleted Instance.
bool Invoke(NPObject* object, NPIdentifier id, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    auto* self = static_cast<TestObject*>(object);
    Instance* instance = self->instance;
    std::string name = Name(id);
    if (!instance) {  // invalidated: the instance is gone
        g_browser->setexception(object, "called after invalidation");
        return false;
    }
    if (name == "describe") {
        std::string text;
        // describe(1, "a") gives "Int32:1,String:a", showing the types the host chose for each
        // argument.
        for (uint32_t i = 0; i < argCount; ++i) text += (i ? "," : "") + Describe(args[i]);
        SetString(text, result);
        return true;
    }
    if (name == "echo") {
        // echo with no arguments returns true and leaves result as the caller set it.
        if (argCount) Copy(args[0], result);
        return true;
    }
    if (name == "fail") {
        g_browser->setexception(object, "boom from the plug-in");
        return false;
    }
    // Fails without setting an exception, so the host's handling of a silent failure can be
    // checked.
    if (name == "failSilently") return false;
    if (name == "callPage" && argCount >= 1) {
        CallPage(instance->npp, Text(args[0]), args + 1, argCount - 1, result);
        // The page may have destroyed the instance meanwhile: nothing of it is used after the call.
        return true;
    }
    if (name == "postMessage" && argCount == 1 && instance->window) {
        // The page is called later from WindowProc, after this invoke has already returned to the
        // script.
        PostMessageW(instance->window, kPageMessage, static_cast<WPARAM>(args[0].value.intValue), 0);
        return true;
    }
    if (name == "asyncCall" && argCount == 1) {
        // The request must outlive this invoke, so it is allocated here and deleted by the
        // callback after it has called the page. The lambda captures nothing, so it converts to
        // the plain function pointer the browser expects.
        struct Call { NPP npp; std::string function; };
        auto* call = new Call{instance->npp, Text(args[0])};
        g_browser->pluginthreadasynccall(instance->npp, [](void* data) {
            auto* c = static_cast<Call*>(data);
            NPVariant result;
            CallPage(c->npp, c->function, nullptr, 0, &result);
            g_browser->releasevariantvalue(&result);
            delete c;
        }, call);
        return true;
    }
    if (name == "makeChild") {
        // createobject returns a reference that passes straight to the caller through result, so
        // no extra retain is needed.
        NPObject* child = g_browser->createobject(instance->npp, TestClass());
        OBJECT_TO_NPVARIANT(child, *result);
        return true;
    }
    if (name == "keep" && argCount == 1 && args[0].type == NPVariantType_Object) {
        // A previously kept function is released before the new one is retained; Destroy releases
        // whichever is kept last.
        if (instance->kept) g_browser->releaseobject(instance->kept);
        instance->kept = g_browser->retainobject(args[0].value.objectValue);
        return true;
    }
    if (name == "callKept" && instance->kept) {
        VOID_TO_NPVARIANT(*result);
        // The browser's result and success are passed back unchanged, including a failure from the
        // page function.
        return g_browser->invokeDefault(instance->npp, instance->kept, args, argCount, result);
    }
    // Unknown method, or a method whose argument conditions above were not met.
    return false;
}

// This list must match the names Invoke handles; a name missing here is not treated as a method.
bool HasMethod(NPObject*, NPIdentifier id) {
    static const char* const kMethods[] = {"describe", "echo", "fail", "failSilently", "callPage",
                                           "postMessage", "asyncCall", "makeChild", "keep", "callKept"};
    std::string name = Name(id);
    for (const char* method : kMethods)
        if (name == method) return true;
    return false;
}

// Shared by every object of every instance, so a value set through one object is read through all
// of them.
int32_t g_answer = 42;

bool HasProperty(NPObject*, NPIdentifier id) {
    std::string name = Name(id);
    return name == "answer" || name == "greeting";
}

bool GetProperty(NPObject*, NPIdentifier id, NPVariant* result) {
    std::string name = Name(id);
    if (name == "answer") { INT32_TO_NPVARIANT(g_answer, *result); return true; }
    if (name == "greeting") { SetString("h\xC3\xA9llo \xF0\x9F\x98\x80", result); return true; }
    return false;
}

bool SetProperty(NPObject*, NPIdentifier id, const NPVariant* value) {
    // Only answer is writable, and only from an Int32; a page value of 7.5 arrives as a Double and
    // is refused.
    if (Name(id) != "answer" || value->type != NPVariantType_Int32) return false;
    g_answer = value->value.intValue;
    return true;
}

bool Enumerate(NPObject*, NPIdentifier** ids, uint32_t* count) {
    // The array comes from the browser's allocator because the caller frees it with memfree.
    auto* out = static_cast<NPIdentifier*>(g_browser->memalloc(2 * sizeof(NPIdentifier)));
    out[0] = g_browser->getstringidentifier("answer");
    out[1] = g_browser->getstringidentifier("greeting");
    *ids = out;
    *count = 2;
    return true;
}

// Takes its instance from npp->pdata at creation time. root stays false until GetValue marks the
// scriptable object.
NPObject* Allocate(NPP npp, NPClass*) {
    auto* object = new TestObject;
    object->instance = static_cast<Instance*>(npp->pdata);
    object->root = false;
    ++g_liveObjects;
    return object;
}

void Deallocate(NPObject* object) {
    auto* self = static_cast<TestObject*>(object);
    Say(self->root ? "scriptable object deallocated" : "child object deallocated");
    --g_liveObjects;
    delete self;
}

void Invalidate(NPObject* object) {
    Say(static_cast<TestObject*>(object)->root ? "scriptable object invalidated" : "child object invalidated");
    // Clearing instance makes any later call on this object throw rather than reach an Instance
    // that Destroy may have deleted.
    static_cast<TestObject*>(object)->instance = nullptr;
}

NPClass* TestClass() {
    // Fields follow NPClass order: allocate, deallocate, invalidate, hasMethod, invoke,
    // invokeDefault, hasProperty, getProperty, setProperty, removeProperty, enumerate and
    // construct. The three null entries mark operations this class does not offer.
    static NPClass cls = {NP_CLASS_STRUCT_VERSION_CTOR, Allocate, Deallocate, Invalidate, HasMethod, Invoke,
                          nullptr, HasProperty, GetProperty, SetProperty, nullptr, Enumerate, nullptr};
    return &cls;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPageMessage) {
        // The instance is found through the window property; after the callback only the window
        // handle is checked, because the page may have deleted the instance meanwhile.
        auto* instance = static_cast<Instance*>(GetPropW(hwnd, kInstanceProperty));
        if (!instance) return 0;
        NPVariant arg, result;
        INT32_TO_NPVARIANT(static_cast<int32_t>(wParam), arg);
        CallPage(instance->npp, "onPluginMessage", &arg, 1, &result);
        g_browser->releasevariantvalue(&result);
        // The page may have destroyed the instance (and this window) from the callback.
        if (!IsWindow(hwnd)) Say("window destroyed during its own message");
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

NPError New(NPMIMEType, NPP npp, uint16_t mode, int16_t, char**, char**, NPSavedData*) {
    // Only embedded instances are accepted; the new Instance remembers its NPP for later calls to
    // the browser.
    if (mode != NP_EMBED) return NPERR_INVALID_PARAM;
    npp->pdata = new Instance{npp};
    return NPERR_NO_ERROR;
}

NPError Destroy(NPP npp, NPSavedData**) {
    auto* instance = static_cast<Instance*>(npp->pdata);
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    Say("NPP_Destroy");
    // The window goes first so that no posted page message can arrive for an instance being torn
    // down. pdata is cleared before the delete, so later calls for this NPP find no instance.
    if (instance->window) DestroyWindow(instance->window);
    if (instance->kept) g_browser->releaseobject(instance->kept);
    if (instance->scriptable) g_browser->releaseobject(instance->scriptable);
    npp->pdata = nullptr;
    delete instance;
    return NPERR_NO_ERROR;
}

NPError SetWindow(NPP npp, NPWindow* window) {
    auto* instance = static_cast<Instance*>(npp->pdata);
    if (!instance || !window || !window->window) return NPERR_GENERIC_ERROR;
    // The child window is made on the first call only; later calls, such as resizes, change
    // nothing.
    if (instance->window) return NPERR_NO_ERROR;
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    // Registration succeeds only the first time; later instances use the class already registered.
    RegisterClassW(&wc);
    instance->window = CreateWindowW(kWindowClass, L"", WS_CHILD, 0, 0, 1, 1, static_cast<HWND>(window->window),
                                     nullptr, wc.hInstance, nullptr);
    SetPropW(instance->window, kInstanceProperty, instance);
    return NPERR_NO_ERROR;
}

NPError GetValue(NPP npp, NPPVariable variable, void* value) {
    auto* instance = npp ? static_cast<Instance*>(npp->pdata) : nullptr;
    // Name and description are answered even without an instance, as a browser may ask before
    // creating one.
    if (variable == NPPVpluginNameString) { *static_cast<const char**>(value) = "Zezo host test plug-in"; return NPERR_NO_ERROR; }
    if (variable == NPPVpluginDescriptionString) { *static_cast<const char**>(value) = "Exercises the host"; return NPERR_NO_ERROR; }
    if (variable != NPPVpluginScriptableNPObject || !instance) return NPERR_GENERIC_ERROR;
    // The scriptable object is created on first request and then reused, so the page always sees
    // the same object for an instance.
    if (!instance->scriptable) {
        instance->scriptable = static_cast<TestObject*>(g_browser->createobject(npp, TestClass()));
        instance->scriptable->root = true;
    }
    // The caller gets a reference of its own; the instance keeps one until NPP_Destroy.
    *static_cast<NPObject**>(value) = g_browser->retainobject(instance->scriptable);
    return NPERR_NO_ERROR;
}

}  // namespace

extern "C" {

NPError __stdcall NP_GetEntryPoints(NPPluginFuncs* funcs) {
    // Only the four entries below are filled in; the others stay as the browser left them.
    funcs->version = 27;
    funcs->newp = New;
    funcs->destroy = Destroy;
    funcs->setwindow = SetWindow;
    funcs->getvalue = GetValue;
    return NPERR_NO_ERROR;
}

NPError __stdcall NP_Initialize(NPNetscapeFuncs* browser) {
    g_browser = browser;
    return NPERR_NO_ERROR;
}

NPError __stdcall NP_Shutdown(void) {
    Say("NP_Shutdown, live objects: " + std::to_string(g_liveObjects));
    return NPERR_NO_ERROR;
}

const char* __stdcall NP_GetMIMEDescription(void) { return kMimeType; }

}  // extern "C"
