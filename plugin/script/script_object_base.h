// The machinery beneath every page-visible object: an NPObject whose NPClass entries forward
// to virtual operations, and name-keyed registries of methods and properties.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "frame/np_interface.h"

class ScriptObjectBase : public NPObject {
public:
    // A page method: runs on the object that received the call; false marks a failed call.
    typedef bool (ScriptObjectBase::*MethodHandler)(const NPVariant* args, uint32_t argCount,
                                                    NPVariant* result);
    struct MethodEntry {
        std::string name;
        MethodHandler handler;
    };
    struct PropertyEntry {
        std::string name;
        NPVariant value;
    };

    ScriptObjectBase() = default;
    ScriptObjectBase(const ScriptObjectBase&) = delete;
    ScriptObjectBase& operator=(const ScriptObjectBase&) = delete;
    virtual ~ScriptObjectBase() = default;

    virtual void Deallocate() = 0;
    virtual void Invalidate() = 0;
    virtual bool HasMethod(NPIdentifier name);
    virtual bool Invoke(NPIdentifier name, const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool InvokeDefault(const NPVariant* args, uint32_t argCount, NPVariant* result);
    virtual bool HasProperty(NPIdentifier name);
    virtual bool GetProperty(NPIdentifier name, NPVariant* result);
    virtual bool SetProperty(NPIdentifier name, const NPVariant* value);
    virtual bool RemoveProperty(NPIdentifier name);
    virtual bool Enumerate(NPIdentifier** identifiers, uint32_t* count);
    virtual bool Construct(const NPVariant* args, uint32_t argCount, NPVariant* result) = 0;
    virtual void RegisterMethods();

    // Registers a page method; a name registered before keeps its first handler.
    void AddMethod(const MethodEntry& entry);

    static ScriptObjectBase* FromNPObject(NPObject* object) {
        return static_cast<ScriptObjectBase*>(object);
    }

    std::map<std::string, MethodEntry> methods;
    std::map<std::string, PropertyEntry> properties;
};

// The one NPClass of the module's script objects. Its allocate entry is set by the creator
// right before each NPN_CreateObject.
extern NPClass ScriptObjectClass;
