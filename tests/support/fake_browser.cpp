/*
 * Implements the fake browser's NPN entry table as static functions that reach the single live
 * FakeBrowser through a process-wide pointer. Memory handed to the plug-in, identifier texts
 * included, is tracked in a set, so freeing anything else throws and leftovers are freed on
 * destruction. Identifiers are the addresses of heap-held names or integers. The window object
 * records every call the plug-in invokes on it before deciding whether the page defines that
 * function.
 */
#include "fake_browser.h"

#include "allocation_faults.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {
// Set only between construction and destruction; every entry throws through current() while it is
// null.
FakeBrowser* g_current = nullptr;
}

struct FakeBrowserEntries {
    static FakeBrowser& B() { return FakeBrowser::current(); }

    // The browser's own allocation; the plug-in's requests go through MemAlloc.
    static void* Allocate(uint32_t size) {
        // Suspended so that browser-side bookkeeping, such as inserting into the set, is never the
        // request the sweep fails.
        allocation_faults::Suspend browserCode;
        // A zero size becomes 1 so each allocation is a distinct non-null pointer the set can
        // track.
        void* p = std::malloc(size ? size : 1);
        B().allocations_.insert(p);
        return p;
    }
    static void* MemAlloc(uint32_t size) {
        // Either the test's switch or the armed sweep makes the plug-in's request answer null
        // before any memory is taken.
        if (B().failMemAlloc || allocation_faults::ShouldFailAllocation()) return nullptr;
        return Allocate(size);
    }
    static void MemFree(void* p) {
        if (!p) return;
        allocation_faults::Suspend browserCode;
        // Memory not handed out by Allocate, or already freed, is reported by throwing instead of
        // being passed to free.
        if (B().allocations_.erase(p) == 0) throw std::logic_error("NPN_MemFree of foreign memory");
        std::free(p);
    }
    static NPError GetValue(NPP, NPNVariable variable, void* value) {
        if (variable != NPNVWindowNPObject || !B().windowObjectAvailable) return NPERR_GENERIC_ERROR;
        // The count is raised directly, not through RetainObject, so retainCalls counts only the
        // plug-in's own retains; the caller owns one reference to release.
        B().windowObject_->referenceCount++;
        *static_cast<NPObject**>(value) = B().windowObject_;
        return NPERR_NO_ERROR;
    }
    static NPIdentifier GetStringIdentifier(const NPUTF8* name) {
        if (B().failStringIdentifiers) return nullptr;
        return B().StringId(name);
    }
    static NPIdentifier GetIntIdentifier(int32_t value) { return B().IntId(value); }
    static bool IdentifierIsString(NPIdentifier id) {
        // Linear search of the handles: an identifier is a string one only if it is the address
        // held for some name.
        for (auto& e : B().stringIds_)
            if (e.second.get() == id) return true;
        return false;
    }
    static NPUTF8* UTF8FromIdentifier(NPIdentifier id) {
        for (auto& e : B().stringIds_) {
            if (e.second.get() != id) continue;
            // The copy comes from browser-tracked memory, so the plug-in must give it back with
            // NPN_MemFree; for "abc" four bytes are taken, terminator included.
            auto* text = static_cast<NPUTF8*>(Allocate(static_cast<uint32_t>(e.first.size() + 1)));
            std::memcpy(text, e.first.c_str(), e.first.size() + 1);
            return text;
        }
        return nullptr;  // integer identifiers have no text
    }
    static int32_t IntFromIdentifier(NPIdentifier id) {
        for (auto& e : B().intIds_)
            if (e.second.get() == id) return e.first;
        return 0;
    }
    static NPObject* CreateObject(NPP npp, NPClass* aClass) {
        B().createObjectCalls++;
        if (B().failCreateObject) return nullptr;
        return B().CreateObject(npp, aClass);
    }
    static NPObject* RetainObject(NPObject* object) {
        B().retainCalls++;
        if (object) object->referenceCount++;
        return object;
    }
    static void ReleaseObject(NPObject* object) {
        B().releaseCalls++;
        if (!object) return;
        // Releasing an object whose count is already zero throws rather than wrapping the count.
        if (object->referenceCount == 0) throw std::logic_error("release of a dead object");
        if (--object->referenceCount == 0) {
            // A class with its own deallocate does the freeing; the window class's does nothing,
            // so the window object survives reaching zero.
            if (object->_class->deallocate) object->_class->deallocate(object);
            else delete object;
        }
    }
    static bool Invoke(NPP, NPObject* object, NPIdentifier name, const NPVariant* args,
                       uint32_t argCount, NPVariant* result) {
        if (!object->_class->invoke) return false;
        return object->_class->invoke(object, name, args, argCount, result);
    }
    static void ReleaseVariantValue(NPVariant* variant) {
        B().releaseVariantCalls++;
        // A string variant must hold memory from MemAlloc; text from StringArg points at the
        // caller's buffer and would make MemFree throw.
        if (variant->type == NPVariantType_String)
            MemFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
        else if (variant->type == NPVariantType_Object)
            ReleaseObject(variant->value.objectValue);
        VOID_TO_NPVARIANT(*variant);
    }
    static void SetException(NPObject*, const NPUTF8* message) {
        allocation_faults::Suspend browserCode;
        B().exceptions.push_back(message ? message : "");
    }
};

FakeBrowser::FakeBrowser() {
    if (g_current) throw std::logic_error("one FakeBrowser at a time");
    g_current = this;
    funcs_.size = sizeof(funcs_);
    funcs_.version = 27;
    funcs_.memalloc = &FakeBrowserEntries::MemAlloc;
    funcs_.memfree = &FakeBrowserEntries::MemFree;
    funcs_.getvalue = &FakeBrowserEntries::GetValue;
    funcs_.getstringidentifier = &FakeBrowserEntries::GetStringIdentifier;
    funcs_.getintidentifier = &FakeBrowserEntries::GetIntIdentifier;
    funcs_.identifierisstring = &FakeBrowserEntries::IdentifierIsString;
    funcs_.utf8fromidentifier = &FakeBrowserEntries::UTF8FromIdentifier;
    funcs_.intfromidentifier = &FakeBrowserEntries::IntFromIdentifier;
    funcs_.createobject = &FakeBrowserEntries::CreateObject;
    funcs_.retainobject = &FakeBrowserEntries::RetainObject;
    funcs_.releaseobject = &FakeBrowserEntries::ReleaseObject;
    funcs_.invoke = &FakeBrowserEntries::Invoke;
    funcs_.releasevariantvalue = &FakeBrowserEntries::ReleaseVariantValue;
    funcs_.setexception = &FakeBrowserEntries::SetException;

    windowClass_.structVersion = NP_CLASS_STRUCT_VERSION;
    windowClass_.allocate = &FakeBrowser::WindowAllocate;
    windowClass_.deallocate = &FakeBrowser::WindowDeallocate;
    windowClass_.invoke = &FakeBrowser::WindowInvoke;
    // Made through CreateObject so the window object starts with one reference, held by the
    // browser itself until the destructor deletes it.
    windowObject_ = CreateObject(nullptr, &windowClass_);
}

FakeBrowser::~FakeBrowser() {
    delete windowObject_;
    // Whatever the plug-in did not free is released here, so liveAllocations() must be read before
    // destruction.
    for (void* p : allocations_) std::free(p);
    g_current = nullptr;
}

FakeBrowser& FakeBrowser::current() {
    if (!g_current) throw std::logic_error("no FakeBrowser");
    return *g_current;
}

NPIdentifier FakeBrowser::StringId(const std::string& name) {
    allocation_faults::Suspend browserCode;
    auto& slot = stringIds_[name];
    // The first request for a name stores a heap copy; later requests for the same name return
    // that same address.
    if (!slot) slot.reset(new std::string(name));
    return slot.get();
}

NPIdentifier FakeBrowser::IntId(int32_t value) {
    allocation_faults::Suspend browserCode;
    auto& slot = intIds_[value];
    if (!slot) slot.reset(new int32_t(value));
    return slot.get();
}

uint32_t FakeBrowser::WindowObjectReferences() const { return windowObject_->referenceCount; }

NPObject* FakeBrowser::CreateObject(NPP npp, NPClass* aClass) {
    // A class without allocate gets a plain NPObject; a null from allocate is passed on with no
    // count set.
    NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass) : new NPObject;
    if (!object) return nullptr;
    object->_class = aClass;
    object->referenceCount = 1;
    return object;
}

bool FakeBrowser::Invoke(NPObject* object, const std::string& name, const std::vector<NPVariant>& args,
                         NPVariant* result) {
    VOID_TO_NPVARIANT(*result);
    return object->_class->invoke(object, StringId(name), args.data(),
                                  static_cast<uint32_t>(args.size()), result);
}

NPObject* FakeBrowser::WindowAllocate(NPP, NPClass*) { return new NPObject; }
void FakeBrowser::WindowDeallocate(NPObject*) {}  // lives as long as the fake browser

bool FakeBrowser::WindowInvoke(NPObject*, NPIdentifier name, const NPVariant* args, uint32_t argCount,
                               NPVariant*) {
    FakeBrowser& b = current();
    PageCall call;
    {
        // Recording is not counted; the onPageCall hook below runs outside this scope because it
        // may call back into the plug-in, whose allocations must count.
        allocation_faults::Suspend pageCode;   // not onPageCall: it may call the plug-in
        for (auto& e : b.stringIds_)
            if (e.second.get() == name) call.function = e.first;
        for (uint32_t i = 0; i < argCount; ++i) {
            RecordedValue v;
            v.type = args[i].type;
            switch (v.type) {
            case NPVariantType_Bool: v.boolValue = args[i].value.boolValue; break;
            case NPVariantType_Int32: v.intValue = args[i].value.intValue; break;
            case NPVariantType_Double: v.doubleValue = args[i].value.doubleValue; break;
            case NPVariantType_String:
                v.text.assign(args[i].value.stringValue.UTF8Characters, args[i].value.stringValue.UTF8Length);
                break;
            default: break;
            }
            call.args.push_back(v);
        }
        b.pageCalls.push_back(call);
        // The call is already recorded; a function the page does not define makes the invoke
        // answer false and skips the hook.
        if (!b.pageFunctions.count(call.function)) return false;
    }
    if (b.onPageCall) b.onPageCall(call);
    return true;
}

NPVariant BoolArg(bool value) { NPVariant v; BOOLEAN_TO_NPVARIANT(value, v); return v; }
NPVariant IntArg(int32_t value) { NPVariant v; INT32_TO_NPVARIANT(value, v); return v; }
NPVariant DoubleArg(double value) { NPVariant v; DOUBLE_TO_NPVARIANT(value, v); return v; }
NPVariant StringArg(const char* utf8) {
    NPVariant v;
    // The variant points at the caller's text without copying it, so that text must outlive every
    // use of the variant.
    STRINGN_TO_NPVARIANT(utf8, static_cast<uint32_t>(std::strlen(utf8)), v);
    return v;
}
NPVariant NullArg() { NPVariant v; NULL_TO_NPVARIANT(v); return v; }
NPVariant VoidArg() { NPVariant v; VOID_TO_NPVARIANT(v); return v; }
