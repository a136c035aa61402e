// Page script objects as the plug-in sees them: NPObjects of the host whose NPClass works on
// the script object (invoke calls a member function, invokeDefault calls the object, property
// entries read and write its properties). The page's window object is one: invoke on it
// calls the page's global functions. A function the page does not define answers false.
#pragma once

#include "duktape.h"
#include "frame/np_interface.h"

namespace page_objects {

void Init(duk_context* ctx);
// The script engine is going away: objects the plug-in still holds answer false from now on.
void Shutdown();
// A new NPObject (one reference, the caller's) for the script value at idx.
NPObject* Wrap(duk_context* ctx, duk_idx_t idx);
// Pushes the script value behind one of these objects; false for any other NPObject.
bool PushTarget(duk_context* ctx, NPObject* object);

}  // namespace page_objects
