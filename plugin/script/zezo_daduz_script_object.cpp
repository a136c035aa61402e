/*
 * Creates and destroys the page-visible object of one instance. Allocate builds it without
 * throwing, logs it and binds it to the instance found in npp->pdata. Deallocate logs it, deletes
 * it and then tells that instance it is gone.
 */
#include "script/zezo_daduz_script_object.h"

#include <cstdio>
#include <new>

#include "frame/guard.h"
#include "frame/log.h"
#include "frame/zezo_daduz_plugin.h"

namespace {

// The logged text reads "ZezoDaduzScriptObject this=" followed by the object's address printed as
// a long.
void LogObjectLine(const char* category, const void* object) {
    char text[64];
    std::snprintf(text, sizeof text, "ZezoDaduzScriptObject this=%ld",
                  static_cast<long>(reinterpret_cast<intptr_t>(object)));
    WriteLog(category, text);
}

}  // namespace

NPObject* ZezoDaduzScriptObject::Allocate(NPP npp, NPClass*) {
    return Guarded("NPClass allocate", static_cast<NPObject*>(nullptr), [npp]() -> NPObject* {
        auto* object = new (std::nothrow) ZezoDaduzScriptObject;
        if (!object) return nullptr;
        LogObjectLine("Allocate", object);
        // An object made without an instance answers false to every method.
        if (npp) object->plugin = static_cast<ZezoDaduzPlugin*>(static_cast<PluginBase*>(npp->pdata));
        object->owner_ = object->plugin;
        return object;
    });
}

void ZezoDaduzScriptObject::Deallocate() {
    LogObjectLine("Deallocate", this);
    // The owner is copied out before delete this, because no member may be read once the object is
    // freed; only after that is the instance told the object is gone.
    ZezoDaduzPlugin* owner = owner_;
    delete this;
    if (owner) owner->ScriptObjectGone();
}

void ZezoDaduzScriptObject::Invalidate() {}

bool ZezoDaduzScriptObject::Construct(const NPVariant*, uint32_t, NPVariant*) { return true; }
