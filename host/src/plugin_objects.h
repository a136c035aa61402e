// The plug-in's NPObjects as page script sees them: a Proxy whose traps go through the
// browser functions to the object's NPClass (hasProperty/getProperty first, then hasMethod),
// so names are case-sensitive, unknown names read as undefined and methods are functions
// that call invoke. Each proxy holds one reference, dropped when it is collected or when the
// instance is destroyed; after that every use throws a clear Error.
#pragma once

#include "duktape.h"
#include "frame/np_interface.h"

namespace plugin_objects {

extern const char kInstanceGone[];
extern const char kCallFailed[];

void Init(duk_context* ctx);
// Pushes a new proxy for object (takes a reference of its own).
void Push(duk_context* ctx, NPObject* object);
// The NPObject behind the value at idx. *isPluginObject tells whether the value is such a
// proxy at all; the result is null when its reference was dropped.
NPObject* Get(duk_context* ctx, duk_idx_t idx, bool* isPluginObject);
// The instance was destroyed: drop every reference page script held.
void ReleaseAll();
// One of several instances was destroyed: drop the page's references to its objects.
void ReleaseOf(NPP npp);

}  // namespace plugin_objects
