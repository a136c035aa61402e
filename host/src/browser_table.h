// The browser's side of NPAPI: the complete NPNetscapeFuncs table that NP_Initialize gets.
// Memory, identifiers, object reference counts and the NPClass calls are the host's own;
// what needs the page (its window object, script evaluation) comes from PageHooks.
#pragma once

#include <windows.h>

#include <string>

#include "frame/np_interface.h"

namespace browser {

struct PageHooks {
    NPObject* windowObject = nullptr;  // the page's window; NPN_GetValue hands out new references
    HWND pageWindow = nullptr;         // NPNVnetscapeWindow
    void (*postAsyncCall)(void (*func)(void*), void* data) = nullptr;
    bool (*evaluate)(NPP npp, NPString* script, NPVariant* result) = nullptr;
};

NPNetscapeFuncs* Table();
void SetPageHooks(const PageHooks& hooks);

// NPN_SetException's text since the last ClearException: what a call into the plug-in
// left for the calling script.
void ClearException();
bool TakeException(std::string* message);

// After NPP_Destroy: invalidate every object the instance created that still lives, as a
// browser does before it drops its script references to them.
void InvalidateObjectsOf(NPP npp);

// Objects whose reference count reached zero are gone; this tells whether one still lives.
bool IsLiveObject(NPObject* object);
// The instance that created a live object, or null.
NPP OwnerOf(NPObject* object);

}  // namespace browser
