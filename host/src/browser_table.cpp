/*
 * Builds the NPNetscapeFuncs table a plug-in gets and implements its entries. Memory is
 * malloc/free, identifiers come from the identifiers module, and object calls go straight to the
 * object's NPClass after a structVersion check. Every object from CreateObject is kept in
 * g_liveObjects with its owning NPP until its count reaches zero, which is what
 * InvalidateObjectsOf, IsLiveObject and OwnerOf read. Script evaluation, the window object and
 * async calls come from the PageHooks set by SetPageHooks, so these entries fail or do nothing
 * until the hooks are set. NPN_SetException stores one pending message, read and cleared by
 * TakeException.
 */
#include "browser_table.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "identifiers.h"

namespace browser {
namespace {

// Returned unchanged by NPN_UserAgent for every instance.
const char kUserAgent[] = "Mozilla/5.0 (Windows NT 6.1) zezo-host/1.0";
// The minor version of the interface this table implements (everything up to NPN_Construct
// and the later entries as stubs).
constexpr uint16_t kTableVersion = 27;

// Copied in by SetPageHooks; null members make the matching entries fail or do nothing.
PageHooks g_hooks;
// One pending exception for the whole process; SetException overwrites it and TakeException or
// ClearException resets it.
bool g_hasException = false;
std::string g_exception;
std::map<NPObject*, NPP> g_liveObjects;  // every object made by NPN_CreateObject, with its owner

// A class's structVersion tells which function slots it has. Enumerate and construct exist only
// from the ENUM and CTOR versions, so reading them from an older class would read past its struct.
bool HasEntry(NPObject* object, uint32_t minVersion) {
    return object && object->_class && object->_class->structVersion >= minVersion;
}

// ---- memory --------------------------------------------------------------------------

void* MemAlloc(uint32_t size) { return std::malloc(size ? size : 1); }
// Pairs with MemAlloc; MemAlloc never asks malloc for zero bytes, so a zero-size request still
// returns a distinct pointer.
void MemFree(void* p) { std::free(p); }
// Nothing is cached, so a flush frees nothing and answers 0 bytes.
uint32_t MemFlush(uint32_t) { return 0; }

// ---- identifiers ---------------------------------------------------------------------

NPIdentifier GetStringIdentifier(const NPUTF8* name) { return StringIdentifier(name); }
// Null arrays leave everything untouched, and a count of zero or less writes nothing.
void GetStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* ids) {
    if (!names || !ids) return;
    for (int32_t i = 0; i < count; ++i) ids[i] = StringIdentifier(names[i]);
}
NPIdentifier GetIntIdentifier(int32_t value) { return IntIdentifier(value); }
bool IdentifierIsString(NPIdentifier id) { return IsStringIdentifier(id); }
// The text is copied with MemAlloc so the plug-in can free it with NPN_MemFree. When
// IdentifierText fails, for example for an integer identifier, the answer is null.
NPUTF8* UTF8FromIdentifier(NPIdentifier id) {
    std::string text;
    if (!IdentifierText(id, &text)) return nullptr;
    auto* copy = static_cast<NPUTF8*>(MemAlloc(static_cast<uint32_t>(text.size() + 1)));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
// INT32_MIN is the answer when IdentifierInt fails, so it cannot be told apart from a real
// identifier of that value.
int32_t IntFromIdentifier(NPIdentifier id) {
    int32_t value = 0;
    return IdentifierInt(id, &value) ? value : INT32_MIN;
}

// ---- objects -------------------------------------------------------------------------

NPObject* CreateObject(NPP npp, NPClass* aClass) {
    // With a null class there is nothing to allocate or call later, so no object is made.
    if (!aClass) return nullptr;
    NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass)
                                        : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
    if (!object) return nullptr;
    // Set after allocate, so whatever allocate put in _class or referenceCount is overwritten; the
    // object starts with one reference owned by the caller.
    object->_class = aClass;
    object->referenceCount = 1;
    // Recorded with its creating instance so InvalidateObjectsOf and OwnerOf can find it later.
    g_liveObjects[object] = npp;
    return object;
}

NPObject* RetainObject(NPObject* object) {
    if (object) ++object->referenceCount;
    return object;
}

void ReleaseObject(NPObject* object) {
    // A count already at zero is left alone rather than wrapped around.
    if (!object || object->referenceCount == 0) return;
    if (--object->referenceCount > 0) return;
    // Removed from the live map before deallocate runs, so the object already counts as gone to
    // IsLiveObject and OwnerOf during deallocate.
    g_liveObjects.erase(object);
    if (object->_class && object->_class->deallocate)
        object->_class->deallocate(object);
    else
        std::free(object);  // the plain allocation of NPN_CreateObject
}

bool Invoke(NPP, NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
            NPVariant* result) {
    // The result is voided first, so the caller can always pass it to ReleaseVariantValue even
    // when the call fails.
    if (result) VOID_TO_NPVARIANT(*result);
    if (!HasEntry(object, 1) || !object->_class->invoke || !result) return false;
    return object->_class->invoke(object, name, args, argCount, result);
}

bool InvokeDefault(NPP, NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    if (result) VOID_TO_NPVARIANT(*result);
    if (!HasEntry(object, 1) || !object->_class->invokeDefault || !result) return false;
    return object->_class->invokeDefault(object, args, argCount, result);
}

// The object argument is ignored; the whole script goes to the page's evaluate hook for the
// instance.
bool Evaluate(NPP npp, NPObject*, NPString* script, NPVariant* result) {
    if (result) VOID_TO_NPVARIANT(*result);
    if (!script || !result || !g_hooks.evaluate) return false;
    return g_hooks.evaluate(npp, script, result);
}

bool GetProperty(NPP, NPObject* object, NPIdentifier name, NPVariant* result) {
    if (result) VOID_TO_NPVARIANT(*result);
    if (!HasEntry(object, 1) || !object->_class->getProperty || !result) return false;
    return object->_class->getProperty(object, name, result);
}

// No result to void here; a null value fails before the class is asked.
bool SetProperty(NPP, NPObject* object, NPIdentifier name, const NPVariant* value) {
    if (!HasEntry(object, 1) || !object->_class->setProperty || !value) return false;
    return object->_class->setProperty(object, name, value);
}

bool RemoveProperty(NPP, NPObject* object, NPIdentifier name) {
    if (!HasEntry(object, 1) || !object->_class->removeProperty) return false;
    return object->_class->removeProperty(object, name);
}

bool HasProperty(NPP, NPObject* object, NPIdentifier name) {
    if (!HasEntry(object, 1) || !object->_class->hasProperty) return false;
    return object->_class->hasProperty(object, name);
}

bool HasMethod(NPP, NPObject* object, NPIdentifier name) {
    if (!HasEntry(object, 1) || !object->_class->hasMethod) return false;
    return object->_class->hasMethod(object, name);
}

// Both outputs are cleared before the version check, so every failure leaves a null array and a
// count of 0.
bool Enumerate(NPP, NPObject* object, NPIdentifier** ids, uint32_t* count) {
    if (!ids || !count) return false;
    *ids = nullptr;
    *count = 0;
    // Classes older than the enumerate version have no enumerate slot, so they fail here.
    if (!HasEntry(object, NP_CLASS_STRUCT_VERSION_ENUM) || !object->_class->enumerate) return false;
    return object->_class->enumerate(object, ids, count);
}

bool Construct(NPP, NPObject* object, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    if (result) VOID_TO_NPVARIANT(*result);
    // Likewise, construct exists only in classes from the CTOR version on.
    if (!HasEntry(object, NP_CLASS_STRUCT_VERSION_CTOR) || !object->_class->construct || !result) return false;
    return object->_class->construct(object, args, argCount, result);
}

// String bytes are freed with MemFree, so they must come from MemAlloc; an object loses one
// reference, and other types own nothing.
void ReleaseVariantValue(NPVariant* variant) {
    if (!variant) return;
    if (variant->type == NPVariantType_String)
        MemFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
    else if (variant->type == NPVariantType_Object)
        ReleaseObject(variant->value.objectValue);
    // Voided afterwards, so a second release of the same variant frees nothing twice.
    VOID_TO_NPVARIANT(*variant);
}

// The object argument is ignored, and a later call replaces the message. A null message still sets
// the flag, with empty text.
void SetException(NPObject*, const NPUTF8* message) {
    g_hasException = true;
    g_exception = message ? message : "";
}

// ---- values --------------------------------------------------------------------------

NPError GetValue(NPP, NPNVariable variable, void* value) {
    // Every case below writes through value, so a null pointer is refused up front.
    if (!value) return NPERR_INVALID_PARAM;
    switch (variable) {
    // The window object is retained before it is handed out, so the plug-in owns one reference and
    // must release it.
    case NPNVWindowNPObject:
        if (!g_hooks.windowObject) return NPERR_GENERIC_ERROR;
        *static_cast<NPObject**>(value) = RetainObject(g_hooks.windowObject);
        return NPERR_NO_ERROR;
    case NPNVPluginElementNPObject:
        return NPERR_GENERIC_ERROR;  // the host has no DOM element for the embedding
    // The handle is written even when it is null, but then the answer is an error.
    case NPNVnetscapeWindow:
        *static_cast<HWND*>(value) = g_hooks.pageWindow;
        return g_hooks.pageWindow ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
    // Always reported as enabled, since page scripts are what drive the plug-in.
    case NPNVjavascriptEnabledBool:
        *static_cast<NPBool*>(value) = 1;
        return NPERR_NO_ERROR;
    // These features are all answered with false rather than an error, so plug-ins that query them
    // keep going.
    case NPNVisOfflineBool:
    case NPNVSupportsWindowless:
    case NPNVprivateModeBool:
    case NPNVSupportsXEmbedBool:
        *static_cast<NPBool*>(value) = 0;
        return NPERR_NO_ERROR;
    default:
        return NPERR_GENERIC_ERROR;
    }
}

// These three settings are accepted and ignored; the host never acts on them, and any other
// variable is refused.
NPError SetValue(NPP, NPPVariable variable, void*) {
    switch (variable) {
    case NPPVpluginWindowBool:
    case NPPVpluginTransparentBool:
    case NPPVpluginKeepLibraryInMemory:
        return NPERR_NO_ERROR;
    default:
        return NPERR_GENERIC_ERROR;
    }
}

// ---- the rest: what a page host without streams, drawing or Java answers -----------------

NPError GetURL(NPP, const char*, const char*) { return NPERR_GENERIC_ERROR; }
NPError PostURL(NPP, const char*, const char*, uint32_t, const char*, NPBool) { return NPERR_GENERIC_ERROR; }
NPError RequestRead(NPStream*, void*) { return NPERR_GENERIC_ERROR; }
NPError NewStream(NPP, NPMIMEType, const char*, NPStream**) { return NPERR_GENERIC_ERROR; }
// A negative count tells the plug-in that nothing was written.
int32_t WriteStream(NPP, NPStream*, int32_t, void*) { return -1; }
NPError DestroyStream(NPP, NPStream*, NPReason) { return NPERR_GENERIC_ERROR; }
void Status(NPP, const char*) {}
const char* UserAgent(NPP) { return kUserAgent; }
void ReloadPlugins(NPBool) {}
void* GetJavaEnv() { return nullptr; }
void* GetJavaPeer(NPP) { return nullptr; }
NPError GetURLNotify(NPP, const char*, const char*, void*) { return NPERR_GENERIC_ERROR; }
NPError PostURLNotify(NPP, const char*, const char*, uint32_t, const char*, NPBool, void*) {
    return NPERR_GENERIC_ERROR;
}
void InvalidateRect(NPP, NPRect*) {}
void InvalidateRegion(NPP, void*) {}
void ForceRedraw(NPP) {}
void PushPopupsEnabledState(NPP, NPBool) {}
void PopPopupsEnabledState(NPP) {}
// Without a postAsyncCall hook the request is dropped silently, and the function never runs.
void PluginThreadAsyncCall(NPP, void (*func)(void*), void* data) {
    if (func && g_hooks.postAsyncCall) g_hooks.postAsyncCall(func, data);
}
// Outputs are cleared so a caller that ignores the error does not read garbage.
NPError GetValueForURL(NPP, int, const char*, char** value, uint32_t* len) {
    if (value) *value = nullptr;
    if (len) *len = 0;
    return NPERR_GENERIC_ERROR;
}
NPError SetValueForURL(NPP, int, const char*, const char*, uint32_t) { return NPERR_GENERIC_ERROR; }
NPError GetAuthenticationInfo(NPP, const char*, const char*, int32_t, const char*, const char*, char**,
                              uint32_t*, char**, uint32_t*) {
    return NPERR_GENERIC_ERROR;
}
// A timer id of 0 means no timer was scheduled.
uint32_t ScheduleTimer(NPP, uint32_t, NPBool, void (*)(NPP, uint32_t)) { return 0; }
void UnscheduleTimer(NPP, uint32_t) {}
NPError PopUpContextMenu(NPP, void*) { return NPERR_GENERIC_ERROR; }
NPBool ConvertPoint(NPP, double, double, int, double*, double*, int) { return 0; }
NPBool HandleEvent(NPP, void*, NPBool) { return 0; }
NPBool UnfocusInstance(NPP, int) { return 0; }
void URLRedirectResponse(NPP, void*, NPBool) {}
NPError InitAsyncSurface(NPP, void*, int, void*, void*) { return NPERR_GENERIC_ERROR; }
NPError FinalizeAsyncSurface(NPP, void*) { return NPERR_GENERIC_ERROR; }
void SetCurrentAsyncSurface(NPP, void*, void*) {}

// Casts any function to the table's generic pointer type, for slots whose declared type is
// generic.
template <typename F>
NPN_GenericProcPtr Generic(F f) { return reinterpret_cast<NPN_GenericProcPtr>(f); }

// Value-initialised, so any slot not assigned below is null.
NPNetscapeFuncs MakeTable() {
    NPNetscapeFuncs t{};
    // The plug-in uses size and version to tell which slots it may call.
    t.size = sizeof(t);
    t.version = kTableVersion;
    t.geturl = Generic(GetURL);
    t.posturl = Generic(PostURL);
    t.requestread = Generic(RequestRead);
    t.newstream = Generic(NewStream);
    t.write = Generic(WriteStream);
    t.destroystream = Generic(DestroyStream);
    t.status = Generic(Status);
    t.uagent = Generic(UserAgent);
    t.memalloc = MemAlloc;
    t.memfree = MemFree;
    t.memflush = Generic(MemFlush);
    t.reloadplugins = Generic(ReloadPlugins);
    t.getJavaEnv = Generic(GetJavaEnv);
    t.getJavaPeer = Generic(GetJavaPeer);
    t.geturlnotify = Generic(GetURLNotify);
    t.posturlnotify = Generic(PostURLNotify);
    t.getvalue = GetValue;
    t.setvalue = SetValue;
    t.invalidaterect = Generic(InvalidateRect);
    t.invalidateregion = Generic(InvalidateRegion);
    t.forceredraw = Generic(ForceRedraw);
    t.getstringidentifier = GetStringIdentifier;
    t.getstringidentifiers = GetStringIdentifiers;
    t.getintidentifier = GetIntIdentifier;
    t.identifierisstring = IdentifierIsString;
    t.utf8fromidentifier = UTF8FromIdentifier;
    t.intfromidentifier = IntFromIdentifier;
    t.createobject = CreateObject;
    t.retainobject = RetainObject;
    t.releaseobject = ReleaseObject;
    t.invoke = Invoke;
    t.invokeDefault = InvokeDefault;
    t.evaluate = Evaluate;
    t.getproperty = GetProperty;
    t.setproperty = SetProperty;
    t.removeproperty = RemoveProperty;
    t.hasproperty = HasProperty;
    t.hasmethod = HasMethod;
    t.releasevariantvalue = ReleaseVariantValue;
    t.setexception = SetException;
    t.pushpopupsenabledstate = Generic(PushPopupsEnabledState);
    t.poppopupsenabledstate = Generic(PopPopupsEnabledState);
    t.enumerate = Enumerate;
    t.pluginthreadasynccall = PluginThreadAsyncCall;
    t.construct = Construct;
    t.getvalueforurl = Generic(GetValueForURL);
    t.setvalueforurl = Generic(SetValueForURL);
    t.getauthenticationinfo = Generic(GetAuthenticationInfo);
    t.scheduletimer = Generic(ScheduleTimer);
    t.unscheduletimer = Generic(UnscheduleTimer);
    t.popupcontextmenu = Generic(PopUpContextMenu);
    t.convertpoint = Generic(ConvertPoint);
    t.handleevent = Generic(HandleEvent);
    t.unfocusinstance = Generic(UnfocusInstance);
    t.urlredirectresponse = Generic(URLRedirectResponse);
    t.initasyncsurface = Generic(InitAsyncSurface);
    t.finalizeasyncsurface = Generic(FinalizeAsyncSurface);
    t.setcurrentasyncsurface = Generic(SetCurrentAsyncSurface);
    return t;
}

}  // namespace

// Built once on first use, so every call returns the same table pointer for the life of the
// process.
NPNetscapeFuncs* Table() {
    static NPNetscapeFuncs table = MakeTable();
    return &table;
}

// The window object is not retained here; the caller keeps it alive for as long as the hooks are
// in use.
void SetPageHooks(const PageHooks& hooks) { g_hooks = hooks; }

void ClearException() {
    g_hasException = false;
    g_exception.clear();
}

// When an exception is pending, message must point at a string. Taking it clears it, so a second
// call answers false.
bool TakeException(std::string* message) {
    if (!g_hasException) return false;
    *message = g_exception;
    ClearException();
    return true;
}

void InvalidateObjectsOf(NPP npp) {
    // Owners are collected first, because invalidate calls may erase entries from the map while it
    // would be walked.
    std::vector<NPObject*> owned;
    for (auto& entry : g_liveObjects)
        if (entry.second == npp) owned.push_back(entry.first);
    for (NPObject* object : owned) {
        // An invalidate entry may release other objects of the instance: check each again.
        if (!g_liveObjects.count(object)) continue;
        // An object whose class has no invalidate is skipped; it stays live until its count
        // reaches zero.
        if (object->_class && object->_class->invalidate) object->_class->invalidate(object);
    }
}

bool IsLiveObject(NPObject* object) { return g_liveObjects.count(object) > 0; }

// Null both for objects never made by CreateObject and for objects already deallocated.
NPP OwnerOf(NPObject* object) {
    auto found = g_liveObjects.find(object);
    return found == g_liveObjects.end() ? nullptr : found->second;
}

}  // namespace browser
