/*
 * Connects the browser's NPClass entry points to ScriptObjectBase's virtual operations and
 * supplies their default behaviour. Each Entry function gets the object back with a static cast
 * and runs the operation through ScriptCall. A guarded failure there becomes a script exception on
 * the object and a false result. The default operations look a member up by its UTF-8 name in the
 * methods and properties maps, and a name that cannot be converted or is not registered answers
 * false. Invoke calls the registered handler through a member-function pointer and keeps the
 * object retained until the handler returns.
 */
#include "script/script_object_base.h"

#include <memory>

#include "frame/browser_funcs.h"
#include "frame/guard.h"

namespace {

// The member's name as the browser spells it, freed with NPN_MemFree on every path.
struct IdentifierText {
    // The callers below test for a null text and then answer false, so a name the browser cannot
    // spell never reaches a map lookup.
    explicit IdentifierText(NPIdentifier id) : text(NPN_UTF8FromIdentifier(id)) {}
    ~IdentifierText() { if (text) NPN_MemFree(text); }
    // Copying is deleted so that the buffer has one owner and is freed exactly once.
    IdentifierText(const IdentifierText&) = delete;
    IdentifierText& operator=(const IdentifierText&) = delete;
    NPUTF8* text;
};

// Returns null and allocates nothing.
NPObject* AllocateNothing(NPP, NPClass*) { return nullptr; }

// An unchecked static cast, so every NPObject handed to these entries must be the NPObject part of
// a ScriptObjectBase.
ScriptObjectBase* Self(NPObject* object) { return ScriptObjectBase::FromNPObject(object); }

// Runs one NPClass call on the object. A failure becomes a script exception on the object
// and a failed call: the page learns of it, the browser does not crash.
template <typename Call>
bool ScriptCall(const char* edge, NPObject* object, Call&& call) {
    // The failure handler takes the place of the operation's result, so a guarded failure reaches
    // the browser as false, with the exception text set on the same object.
    return GuardedCall(edge, [&] { return call(Self(object)); },
                       [object](GuardFailure failure) {
                           NPN_SetException(object, GuardFailureText(failure));
                           return false;
                       });
}

// Deallocate and invalidate return nothing, so they go through Guarded with no failed result to
// hand back, unlike the bool entries below.
void EntryDeallocate(NPObject* o) { Guarded("NPClass deallocate", [o] { Self(o)->Deallocate(); }); }
void EntryInvalidate(NPObject* o) { Guarded("NPClass invalidate", [o] { Self(o)->Invalidate(); }); }
// Each bool entry passes its arguments through unchanged and returns the virtual operation's
// result, so an override in a subclass is what the page reaches.
bool EntryHasMethod(NPObject* o, NPIdentifier name) {
    return ScriptCall("NPClass hasMethod", o, [&](ScriptObjectBase* self) { return self->HasMethod(name); });
}
bool EntryInvoke(NPObject* o, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                 NPVariant* result) {
    return ScriptCall("NPClass invoke", o, [&](ScriptObjectBase* self) {
        return self->Invoke(name, args, argCount, result);
    });
}
bool EntryInvokeDefault(NPObject* o, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return ScriptCall("NPClass invokeDefault", o, [&](ScriptObjectBase* self) {
        return self->InvokeDefault(args, argCount, result);
    });
}
bool EntryHasProperty(NPObject* o, NPIdentifier name) {
    return ScriptCall("NPClass hasProperty", o, [&](ScriptObjectBase* self) { return self->HasProperty(name); });
}
bool EntryGetProperty(NPObject* o, NPIdentifier name, NPVariant* result) {
    return ScriptCall("NPClass getProperty", o,
                      [&](ScriptObjectBase* self) { return self->GetProperty(name, result); });
}
bool EntrySetProperty(NPObject* o, NPIdentifier name, const NPVariant* value) {
    return ScriptCall("NPClass setProperty", o,
                      [&](ScriptObjectBase* self) { return self->SetProperty(name, value); });
}
bool EntryRemoveProperty(NPObject* o, NPIdentifier name) {
    return ScriptCall("NPClass removeProperty", o,
                      [&](ScriptObjectBase* self) { return self->RemoveProperty(name); });
}
bool EntryEnumerate(NPObject* o, NPIdentifier** identifiers, uint32_t* count) {
    return ScriptCall("NPClass enumerate", o,
                      [&](ScriptObjectBase* self) { return self->Enumerate(identifiers, count); });
}
bool EntryConstruct(NPObject* o, const NPVariant* args, uint32_t argCount, NPVariant* result) {
    return ScriptCall("NPClass construct", o,
                      [&](ScriptObjectBase* self) { return self->Construct(args, argCount, result); });
}

}  // namespace

// The entries are positional and follow the NPClass field order: version, allocate, deallocate,
// invalidate, hasMethod, invoke, invokeDefault, hasProperty, getProperty, setProperty,
// removeProperty, enumerate, construct.
NPClass ScriptObjectClass = {
    NP_CLASS_STRUCT_VERSION_CTOR, AllocateNothing,   EntryDeallocate,    EntryInvalidate,
    EntryHasMethod,               EntryInvoke,       EntryInvokeDefault, EntryHasProperty,
    EntryGetProperty,             EntrySetProperty,  EntryRemoveProperty, EntryEnumerate,
    EntryConstruct,
};

bool ScriptObjectBase::HasMethod(NPIdentifier name) {
    IdentifierText key(name);
    // The name is matched as exact UTF-8 text, case included, and a std::map key is present at
    // most once, so count is 0 or 1.
    return key.text && methods.count(key.text) > 0;
}

bool ScriptObjectBase::Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount,
                              NPVariant* result) {
    IdentifierText key(name);
    if (!key.text) return false;
    auto found = methods.find(key.text);
    if (found == methods.end()) return false;
    // The handler is copied out of the map entry before the call, so the call needs nothing from
    // the map once page script starts running.
    MethodHandler handler = found->second.handler;
    // Page script run from inside the handler may drop the last reference to this object;
    // hold one until the handler is done (or has failed), and touch nothing of the object
    // afterwards.
    const std::unique_ptr<NPObject, void (*)(NPObject*)> held(NPN_RetainObject(this), &NPN_ReleaseObject);
    // The handler's bool is the call's result, and held releases the extra reference only after
    // the handler has returned.
    return (this->*handler)(args, argCount, result);
}

// The object has no default call, so the page's attempt to call the object itself fails.
bool ScriptObjectBase::InvokeDefault(const NPVariant*, uint32_t, NPVariant*) { return false; }

bool ScriptObjectBase::HasProperty(NPIdentifier name) {
    IdentifierText key(name);
    return key.text && properties.count(key.text) > 0;
}

bool ScriptObjectBase::GetProperty(NPIdentifier name, NPVariant* result) {
    IdentifierText key(name);
    if (!key.text) return false;
    auto found = properties.find(key.text);
    if (found == properties.end()) return false;
    *result = found->second.value;
    return true;
}

bool ScriptObjectBase::SetProperty(NPIdentifier name, const NPVariant* value) {
    IdentifierText key(name);
    if (!key.text) return false;
    auto found = properties.find(key.text);
    // Only a property that already exists can be changed, and an unknown name fails instead of
    // being added.
    if (found == properties.end()) return false;
    found->second.value = *value;
    return true;
}

bool ScriptObjectBase::RemoveProperty(NPIdentifier name) {
    IdentifierText key(name);
    // erase returns how many entries were removed, so removing the same name a second time answers
    // false.
    return key.text && properties.erase(key.text) > 0;
}

// Gives no list of names and reports failure, leaving identifiers and count untouched.
bool ScriptObjectBase::Enumerate(NPIdentifier**, uint32_t*) { return false; }

// The base version registers nothing.
void ScriptObjectBase::RegisterMethods() {}

void ScriptObjectBase::AddMethod(const MethodEntry& entry) {
    methods.insert({entry.name, entry});   // an existing name keeps its first handler
}
