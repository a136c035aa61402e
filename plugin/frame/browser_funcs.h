// The browser's function table, kept as the browser handed it to NP_Initialize, and the
// browser functions the plug-in calls, under their standard names.
#pragma once

#include "np_interface.h"

// Null until NP_Initialize stores the browser's table; every wrapper below dereferences it, so
// none may run before that.
extern NPNetscapeFuncs* BrowserFuncs;

// Memory from NPN_MemAlloc must be returned through NPN_MemFree, the browser's matching allocator.
inline void* NPN_MemAlloc(uint32_t size) { return BrowserFuncs->memalloc(size); }
inline void NPN_MemFree(void* ptr) { BrowserFuncs->memfree(ptr); }
inline NPError NPN_GetValue(NPP npp, NPNVariable variable, void* value) {
    return BrowserFuncs->getvalue(npp, variable, value);
}
inline NPIdentifier NPN_GetStringIdentifier(const NPUTF8* name) {
    return BrowserFuncs->getstringidentifier(name);
}
// The returned string belongs to the caller and must be freed with NPN_MemFree.
inline NPUTF8* NPN_UTF8FromIdentifier(NPIdentifier identifier) {
    return BrowserFuncs->utf8fromidentifier(identifier);
}
inline NPObject* NPN_CreateObject(NPP npp, NPClass* aClass) {
    return BrowserFuncs->createobject(npp, aClass);
}
// Each NPN_RetainObject must be balanced by one NPN_ReleaseObject, or the object is never freed.
inline NPObject* NPN_RetainObject(NPObject* object) { return BrowserFuncs->retainobject(object); }
inline void NPN_ReleaseObject(NPObject* object) { BrowserFuncs->releaseobject(object); }
inline bool NPN_Invoke(NPP npp, NPObject* object, NPIdentifier method, const NPVariant* args,
                       uint32_t argCount, NPVariant* result) {
    return BrowserFuncs->invoke(npp, object, method, args, argCount, result);
}
// Frees a string held in the variant, or releases an object held in it.
inline void NPN_ReleaseVariantValue(NPVariant* variant) { BrowserFuncs->releasevariantvalue(variant); }
inline void NPN_SetException(NPObject* object, const NPUTF8* message) {
    BrowserFuncs->setexception(object, message);
}
