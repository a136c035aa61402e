// A browser stand-in for unit tests: a complete NPNetscapeFuncs table whose entries behave as
// a browser's do (string and integer identifiers, object reference counts that free at zero,
// tracked memory) and record what the plug-in asked of them. The page's window object
// records every function the plug-in invokes on it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/np_interface.h"

// One argument as the page would see it.
struct RecordedValue {
    NPVariantType type = NPVariantType_Void;
    bool boolValue = false;
    int32_t intValue = 0;
    double doubleValue = 0;
    std::string text;  // the string's bytes, exactly UTF8Length of them
};

struct PageCall {
    std::string function;
    std::vector<RecordedValue> args;
};

class FakeBrowser {
public:
    FakeBrowser();   // installs itself as the current fake (one at a time)
    ~FakeBrowser();

    NPNetscapeFuncs* table() { return &funcs_; }
    static FakeBrowser& current();

    // Identifiers as a browser makes them: one handle per distinct name or integer.
    NPIdentifier StringId(const std::string& name);
    NPIdentifier IntId(int32_t value);

    // The page's global functions: what the plug-in's NPN_Invoke on the window object
    // reaches. Calls are recorded whether or not the page defines the function.
    std::vector<PageCall> pageCalls;
    std::set<std::string> pageFunctions;   // the functions the page defines
    std::function<void(const PageCall&)> onPageCall;  // runs inside the invoke (re-entrancy)
    bool windowObjectAvailable = true;     // NPN_GetValue(NPNVWindowNPObject) succeeds

    // What the plug-in did.
    std::vector<std::string> exceptions;   // NPN_SetException texts, in order
    int createObjectCalls = 0;
    int retainCalls = 0;
    int releaseCalls = 0;
    int releaseVariantCalls = 0;
    bool failCreateObject = false;
    bool failMemAlloc = false;
    bool failStringIdentifiers = false;    // NPN_GetStringIdentifier answers null
    size_t liveAllocations() const { return allocations_.size(); }
    bool IsWindowObject(NPObject* object) const { return object == windowObject_; }
    uint32_t WindowObjectReferences() const;

    // Builds an object the way NPN_CreateObject does, for tests that need one directly.
    NPObject* CreateObject(NPP npp, NPClass* aClass);
    // Calls a method on a plug-in object as page script would, with the browser's own checks.
    bool Invoke(NPObject* object, const std::string& name, const std::vector<NPVariant>& args,
                NPVariant* result);

private:
    static NPObject* WindowAllocate(NPP, NPClass*);
    static void WindowDeallocate(NPObject*);
    static bool WindowInvoke(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant*);

    NPNetscapeFuncs funcs_{};
    NPClass windowClass_{};
    NPObject* windowObject_ = nullptr;
    std::map<std::string, std::unique_ptr<std::string>> stringIds_;
    std::map<int32_t, std::unique_ptr<int32_t>> intIds_;
    std::set<void*> allocations_;

    friend struct FakeBrowserEntries;
};

// Variant builders for tests.
NPVariant BoolArg(bool value);
NPVariant IntArg(int32_t value);
NPVariant DoubleArg(double value);
NPVariant StringArg(const char* utf8);   // points at the caller's text
NPVariant NullArg();
NPVariant VoidArg();
