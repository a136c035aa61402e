/*
 * Implements the browser side of the NPAPI function table as static entries that reach the one
 * live BenchBrowser through a file-level pointer, set by the constructor and cleared by the
 * destructor. The constructor fills the table and creates the window object from its own class.
 * The plug-in obtains that object through GetValue, and any call on it lands in WindowInvoke,
 * which updates the page counters and runs the onText hook. Identifiers are pointers to strings
 * interned in the browser's map, so equal names always yield the same pointer and NameOf reads
 * them back directly.
 */
#include "bench_browser.h"

#include <cstdlib>
#include <cstring>

namespace {
// Every entry below dereferences this without a check, so entries may only run between a
// BenchBrowser's constructor and its destructor.
BenchBrowser* g_browser = nullptr;
}

struct BenchBrowserEntries {
    static void* MemAlloc(uint32_t size) { return std::malloc(size ? size : 1); }
    static void MemFree(void* p) { std::free(p); }
    static NPError GetValue(NPP, NPNVariable variable, void* value) {
        // Only the window object is served. The caller receives a new reference, so the count is
        // raised before the pointer is handed out.
        if (variable != NPNVWindowNPObject) return NPERR_GENERIC_ERROR;
        g_browser->window_->referenceCount++;
        *static_cast<NPObject**>(value) = g_browser->window_;
        return NPERR_NO_ERROR;
    }
    static NPIdentifier GetStringIdentifier(const NPUTF8* name) {
        // A null name gives a null identifier rather than an interned empty string.
        return name ? g_browser->StringId(name) : nullptr;
    }
    static bool IdentifierIsString(NPIdentifier) { return true; }
    static NPUTF8* UTF8FromIdentifier(NPIdentifier id) {
        std::string name = g_browser->NameOf(id);
        auto* text = static_cast<NPUTF8*>(MemAlloc(static_cast<uint32_t>(name.size() + 1)));
        std::memcpy(text, name.c_str(), name.size() + 1);
        return text;
    }
    static NPIdentifier GetIntIdentifier(int32_t) { return nullptr; }
    static int32_t IntFromIdentifier(NPIdentifier) { return 0; }
    static NPObject* CreateObject(NPP npp, NPClass* aClass) {
        // A class without allocate gets a plain NPObject. Either way the new object starts with
        // one reference, owned by the caller, and an allocate that returns null makes the whole
        // call return null.
        NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass) : new NPObject;
        if (!object) return nullptr;
        object->_class = aClass;
        object->referenceCount = 1;
        return object;
    }
    static NPObject* RetainObject(NPObject* object) {
        if (object) object->referenceCount++;
        return object;
    }
    static void ReleaseObject(NPObject* object) {
        // A count already at zero is left alone, so the unsigned count cannot wrap below zero and
        // reach deallocate a second time.
        if (!object || object->referenceCount == 0) return;
        if (--object->referenceCount == 0) {
            if (object->_class->deallocate) object->_class->deallocate(object);
            else delete object;
        }
    }
    static bool Invoke(NPP, NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                       NPVariant* result) {
        return object->_class->invoke && object->_class->invoke(object, name, args, argCount, result);
    }
    static void ReleaseVariantValue(NPVariant* variant) {
        // Strings are freed with MemFree to match their MemAlloc origin, and objects drop one
        // reference. The variant is then set to void, so releasing it again does nothing.
        if (variant->type == NPVariantType_String)
            MemFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
        else if (variant->type == NPVariantType_Object)
            ReleaseObject(variant->value.objectValue);
        VOID_TO_NPVARIANT(*variant);
    }
    static void SetException(NPObject*, const NPUTF8*) {}

    static NPObject* WindowAllocate(NPP, NPClass*) { return new NPObject; }
    static void WindowDeallocate(NPObject*) {}   // lives as long as the browser
    static bool WindowInvoke(NPObject*, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                             NPVariant*) {
        // Every function called on the window lands here, whatever its name. Only a string first
        // argument is measured, and onText receives a pointer into the caller's buffer, not a
        // copy. Any other argument leaves lastTextLength at zero, and the result is never filled
        // in.
        BenchBrowser& b = *g_browser;
        b.pageCalls++;
        b.lastFunction = b.NameOf(name);
        b.lastTextLength = 0;
        if (argCount > 0 && args[0].type == NPVariantType_String) {
            b.lastTextLength = args[0].value.stringValue.UTF8Length;
            if (b.onText) b.onText(args[0].value.stringValue.UTF8Characters, b.lastTextLength);
        }
        return true;
    }
};

BenchBrowser::BenchBrowser() {
    g_browser = this;
    funcs_.size = sizeof funcs_;
    funcs_.version = 27;
    funcs_.memalloc = &BenchBrowserEntries::MemAlloc;
    funcs_.memfree = &BenchBrowserEntries::MemFree;
    funcs_.getvalue = &BenchBrowserEntries::GetValue;
    funcs_.getstringidentifier = &BenchBrowserEntries::GetStringIdentifier;
    funcs_.getintidentifier = &BenchBrowserEntries::GetIntIdentifier;
    funcs_.identifierisstring = &BenchBrowserEntries::IdentifierIsString;
    funcs_.utf8fromidentifier = &BenchBrowserEntries::UTF8FromIdentifier;
    funcs_.intfromidentifier = &BenchBrowserEntries::IntFromIdentifier;
    funcs_.createobject = &BenchBrowserEntries::CreateObject;
    funcs_.retainobject = &BenchBrowserEntries::RetainObject;
    funcs_.releaseobject = &BenchBrowserEntries::ReleaseObject;
    funcs_.invoke = &BenchBrowserEntries::Invoke;
    funcs_.releasevariantvalue = &BenchBrowserEntries::ReleaseVariantValue;
    funcs_.setexception = &BenchBrowserEntries::SetException;

    windowClass_.structVersion = NP_CLASS_STRUCT_VERSION;
    windowClass_.allocate = &BenchBrowserEntries::WindowAllocate;
    windowClass_.deallocate = &BenchBrowserEntries::WindowDeallocate;
    windowClass_.invoke = &BenchBrowserEntries::WindowInvoke;
    window_ = BenchBrowserEntries::CreateObject(nullptr, &windowClass_);
}

BenchBrowser::~BenchBrowser() {
    delete window_;
    g_browser = nullptr;
}

NPIdentifier BenchBrowser::StringId(const std::string& name) {
    // operator[] adds an empty slot for a new name. The heap string is made once and never moves,
    // so its address stays a valid identifier while the browser lives, even as the map grows.
    auto& slot = ids_[name];
    if (!slot) slot.reset(new std::string(name));
    return slot.get();
}

std::string BenchBrowser::NameOf(NPIdentifier id) const {
    // Identifiers are the interned strings themselves.
    return id ? *static_cast<const std::string*>(id) : std::string();
}
