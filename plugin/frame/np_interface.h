// The NPAPI interface between a browser and a Windows plug-in, as this project uses it:
// the value types, the two function tables, the scriptable-object class record and the
// constants, with the layout and calling conventions of the published 32-bit Windows
// interface. Table entries use the C calling convention; the four module exports are
// __stdcall (see NP_EXPORT).
#pragma once

#include <cstddef>
#include <cstdint>

// Expands to the return type followed by __stdcall, so NP_EXPORT(NPError) NP_Shutdown(void) gives
// an export the callee-cleans convention, while the table entries below keep the default C
// convention.
#define NP_EXPORT(type) type __stdcall

// One byte, unlike the C++ bool taken and returned by the NPClass and NPN_ function pointers; the
// two must not be mixed where a pointer to the value is passed.
typedef unsigned char NPBool;
// Zero means success and each failure code below is a small positive value, so a caller can test
// any NPError against NPERR_NO_ERROR alone.
typedef int16_t NPError;
typedef int16_t NPReason;
// A NUL-terminated type string, as NPP_New and NPP_NewStream receive it; it is declared non-const
// in those signatures.
typedef char* NPMIMEType;
typedef char NPUTF8;

// ---- instance, streams, windows ------------------------------------------------------

typedef struct _NPP {
    void* pdata;  // the plug-in's instance data
    void* ndata;  // the browser's
} NPP_t;
// The handle passed to every NPP_ entry and to the NPN_ calls that act for one instance; pdata is
// the plug-in's place to hang its per-instance object.
typedef NPP_t* NPP;

// The same pdata and ndata split as NPP_t, but per stream; url and headers point at text the
// browser holds.
typedef struct _NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    uint32_t end;
    uint32_t lastmodified;
    void* notifyData;
    const char* headers;
} NPStream;

// len counts the bytes at buf.
typedef struct _NPSavedData {
    int32_t len;
    void* buf;
} NPSavedData;

// Unsigned 16-bit edges, so a rectangle covers only coordinates 0 to 65535; the order is top,
// left, bottom, right, not the left, top, right, bottom of a Windows RECT.
typedef struct _NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
} NPRect;

// NPWindowTypeDrawable takes the next value, 2.
typedef enum { NPWindowTypeWindow = 1, NPWindowTypeDrawable } NPWindowType;

typedef struct _NPWindow {
    // Cast back to HWND before use when type is NPWindowTypeWindow.
    void* window;  // HWND on Windows
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    NPWindowType type;
} NPWindow;

// Only declared, so the type stays incomplete and code can do no more than pass NPPrint pointers
// along, as NPP_PrintProcPtr does.
typedef struct _NPPrint NPPrint;  // never looked into by this plug-in

// On 32-bit Windows two bytes of padding follow the uint16_t event, so wParam sits at offset 4 and
// the record is 12 bytes; NPP_HandleEventProcPtr takes it as void*, so a handler casts the pointer
// back to NPEvent*.
typedef struct _NPEvent {
    uint16_t event;
    uintptr_t wParam;
    uintptr_t lParam;
} NPEvent;

// ---- errors, modes, variables ---------------------------------------------------------

constexpr NPError NPERR_NO_ERROR = 0;
// The failure codes run from 1 to 13 without gaps or repeats.
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INVALID_PLUGIN_ERROR = 6;
constexpr NPError NPERR_INVALID_PLUGIN_DIR_ERROR = 7;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;
constexpr NPError NPERR_INVALID_PARAM = 9;
constexpr NPError NPERR_INVALID_URL = 10;
constexpr NPError NPERR_FILE_NOT_FOUND = 11;
constexpr NPError NPERR_NO_DATA = 12;
constexpr NPError NPERR_STREAM_NOT_SEEKABLE = 13;

// The two values NPP_New can receive in its uint16_t mode.
enum : uint16_t { NP_EMBED = 1, NP_FULL = 2 };
// Delivery types written through NPP_NewStream's uint16_t* stype; NP_NORMAL is 1, so a zeroed
// stype matches none of them.
enum : uint16_t { NP_NORMAL = 1, NP_SEEK = 2, NP_ASFILE = 3, NP_ASFILEONLY = 4 };

// What a browser can ask of an instance through NPP_GetValue; what the void* value points at
// depends on which variable is asked for.
typedef enum {
    NPPVpluginNameString = 1,
    NPPVpluginDescriptionString = 2,
    NPPVpluginWindowBool = 3,
    NPPVpluginTransparentBool = 4,
    NPPVjavaClass = 5,
    NPPVpluginWindowSize = 6,
    NPPVpluginTimerInterval = 7,
    // 10 << 8 is 2560; no other entry has that value or 10, so a switch over NPPVariable has no
    // clash here.
    NPPVpluginScriptableInstance = (10 << 8),
    NPPVpluginScriptableIID = 11,
    NPPVjavascriptPushCallerBool = 12,
    NPPVpluginKeepLibraryInMemory = 13,
    NPPVpluginNeedsXEmbed = 14,
    // Asked through NPP_GetValue with value pointing at an NPObject* to be filled in with the
    // instance's scriptable object.
    NPPVpluginScriptableNPObject = 15,
    NPPVformValue = 16,
    NPPVpluginUrlRequestsDisplayedBool = 17,
    NPPVpluginWantsAllNetworkStreams = 18,
    NPPVpluginNativeAccessibleAtkPlugId = 19,
    NPPVpluginCancelSrcStream = 20,
    NPPVsupportsAdvancedKeyHandling = 21,
    NPPVpluginUsesDOMForCursorBool = 22,
    // 1000 stands apart from the 1 to 22 run above, so a table indexed by NPPVariable cannot
    // assume dense values.
    NPPVpluginDrawingModel = 1000,
} NPPVariable;

// What the plug-in can ask of the browser through NPN_GetValue; 19 and 20 are not declared, so 18
// is followed directly by 21.
typedef enum {
    NPNVxDisplay = 1,
    NPNVxtAppContext = 2,
    NPNVnetscapeWindow = 3,
    NPNVjavascriptEnabledBool = 4,
    NPNVasdEnabledBool = 5,
    NPNVisOfflineBool = 6,
    // Also 2560, like NPPVpluginScriptableInstance, but the two enums are distinct types, so the
    // equal values never meet.
    NPNVserviceManager = (10 << 8),
    NPNVDOMElement = 11,
    NPNVDOMWindow = 12,
    NPNVToolkit = 13,
    NPNVSupportsXEmbedBool = 14,
    NPNVWindowNPObject = 15,
    NPNVPluginElementNPObject = 16,
    NPNVSupportsWindowless = 17,
    NPNVprivateModeBool = 18,
    NPNVsupportsAdvancedKeyHandling = 21,
    NPNVdocumentOrigin = 22,
} NPNVariable;

// ---- script values and objects --------------------------------------------------------

typedef void* NPIdentifier;
// Forward-declared because NPObject points at it while NPClass's function pointers take NPObject*,
// so each needs the other.
struct NPClass;

// The header every scriptable object begins with: _class is the record whose entries the browser
// calls, and referenceCount is what retainobject and releaseobject move; a plug-in object type has
// to start with it so that an NPObject* the browser hands back can be cast to that type.
struct NPObject {
    NPClass* _class;
    uint32_t referenceCount;
};

// UTF8Length counts bytes, not characters, and STRINGN_TO_NPVARIANT takes an explicit length, so
// text is read by length rather than up to a NUL.
typedef struct _NPString {
    const NPUTF8* UTF8Characters;
    uint32_t UTF8Length;
} NPString;

// Void is 0, so a zero-filled NPVariant reads as void.
typedef enum {
    NPVariantType_Void,
    NPVariantType_Null,
    NPVariantType_Bool,
    NPVariantType_Int32,
    NPVariantType_Double,
    NPVariantType_String,
    NPVariantType_Object,
} NPVariantType;

// type says which union member holds the value; only that member may be read.
typedef struct _NPVariant {
    NPVariantType type;
    union {
        bool boolValue;
        int32_t intValue;
        double doubleValue;
        NPString stringValue;
        NPObject* objectValue;
    } value;
} NPVariant;

// The entry types of NPClass: each gets the NPObject* the browser holds, and those with a result
// write their answer through it and return false when the call fails.
typedef NPObject* (*NPAllocateFunctionPtr)(NPP npp, NPClass* aClass);
typedef void (*NPDeallocateFunctionPtr)(NPObject* npobj);
typedef void (*NPInvalidateFunctionPtr)(NPObject* npobj);
typedef bool (*NPHasMethodFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPInvokeFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                    uint32_t argCount, NPVariant* result);
typedef bool (*NPInvokeDefaultFunctionPtr)(NPObject* npobj, const NPVariant* args,
                                           uint32_t argCount, NPVariant* result);
typedef bool (*NPHasPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPGetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPSetPropertyFunctionPtr)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
typedef bool (*NPRemovePropertyFunctionPtr)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPEnumerationFunctionPtr)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
typedef bool (*NPConstructFunctionPtr)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                       NPVariant* result);

// _ENUM and _CTOR are the struct versions that bring the enumerate and construct entries; a record
// of version 3 carries all twelve function entries.
enum : uint32_t {
    NP_CLASS_STRUCT_VERSION = 3,
    NP_CLASS_STRUCT_VERSION_ENUM = 2,
    NP_CLASS_STRUCT_VERSION_CTOR = 3,
};

// Entries are found by position, so their order cannot change; thirteen 4-byte fields on 32-bit
// Windows give the 52 bytes asserted below.
struct NPClass {
    uint32_t structVersion;
    NPAllocateFunctionPtr allocate;
    NPDeallocateFunctionPtr deallocate;
    NPInvalidateFunctionPtr invalidate;
    NPHasMethodFunctionPtr hasMethod;
    NPInvokeFunctionPtr invoke;
    NPInvokeDefaultFunctionPtr invokeDefault;
    NPHasPropertyFunctionPtr hasProperty;
    NPGetPropertyFunctionPtr getProperty;
    NPSetPropertyFunctionPtr setProperty;
    NPRemovePropertyFunctionPtr removeProperty;
    NPEnumerationFunctionPtr enumerate;
    NPConstructFunctionPtr construct;
};

// ---- the plug-in's table (filled by NP_GetEntryPoints) --------------------------------

typedef NPError (*NPP_NewProcPtr)(NPMIMEType pluginType, NPP instance, uint16_t mode, int16_t argc,
                                  char* argn[], char* argv[], NPSavedData* saved);
typedef NPError (*NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
typedef NPError (*NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
typedef NPError (*NPP_NewStreamProcPtr)(NPP instance, NPMIMEType type, NPStream* stream,
                                        NPBool seekable, uint16_t* stype);
typedef NPError (*NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void (*NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
typedef int32_t (*NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
typedef int32_t (*NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                    void* buffer);
typedef void (*NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
// The event arrives as void*; on Windows it points at an NPEvent.
typedef int16_t (*NPP_HandleEventProcPtr)(NPP instance, void* event);
typedef void (*NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason,
                                     void* notifyData);
typedef NPError (*NPP_GetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
typedef NPError (*NPP_SetValueProcPtr)(NPP instance, NPNVariable variable, void* value);
// The type of table slots that this header does not describe; they keep their place so that later
// entries keep their offsets.
typedef void (*NPP_GenericProcPtr)(void);

// Filled by the plug-in in NP_GetEntryPoints; after the two uint16_t fields each of the 20
// pointers takes 4 bytes on 32-bit Windows, so newp is at 4 and the table ends at 4 + 20 × 4 = 84.
typedef struct _NPPluginFuncs {
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    // Untyped, but it must stay so that getvalue keeps offset 52.
    void* javaClass;
    NPP_GetValueProcPtr getvalue;
    NPP_SetValueProcPtr setvalue;
    // This and the entries after it are typed only as NPP_GenericProcPtr, yet still count toward
    // the 84-byte size.
    NPP_GenericProcPtr gotfocus;
    NPP_GenericProcPtr lostfocus;
    NPP_GenericProcPtr urlredirectnotify;
    NPP_GenericProcPtr clearsitedata;
    NPP_GenericProcPtr getsiteswithdata;
    NPP_GenericProcPtr didComposite;
} NPPluginFuncs;

// ---- the browser's table (handed to NP_Initialize) ------------------------------------

typedef void* (*NPN_MemAllocProcPtr)(uint32_t size);
typedef void (*NPN_MemFreeProcPtr)(void* ptr);
typedef NPError (*NPN_GetValueProcPtr)(NPP instance, NPNVariable variable, void* value);
typedef NPError (*NPN_SetValueProcPtr)(NPP instance, NPPVariable variable, void* value);
// Turns a NUL-terminated UTF-8 name into the browser's opaque NPIdentifier; utf8fromidentifier and
// intfromidentifier turn one back.
typedef NPIdentifier (*NPN_GetStringIdentifierProcPtr)(const NPUTF8* name);
// Fills identifiers with one entry per name, so the caller's array needs at least nameCount slots.
typedef void (*NPN_GetStringIdentifiersProcPtr)(const NPUTF8** names, int32_t nameCount,
                                                NPIdentifier* identifiers);
typedef NPIdentifier (*NPN_GetIntIdentifierProcPtr)(int32_t intid);
typedef bool (*NPN_IdentifierIsStringProcPtr)(NPIdentifier identifier);
typedef NPUTF8* (*NPN_UTF8FromIdentifierProcPtr)(NPIdentifier identifier);
typedef int32_t (*NPN_IntFromIdentifierProcPtr)(NPIdentifier identifier);
typedef NPObject* (*NPN_CreateObjectProcPtr)(NPP npp, NPClass* aClass);
// Returns the object it was given, so it can be used inline where the reference is stored.
typedef NPObject* (*NPN_RetainObjectProcPtr)(NPObject* obj);
// Each retainobject is matched by one releaseobject.
typedef void (*NPN_ReleaseObjectProcPtr)(NPObject* obj);
typedef bool (*NPN_InvokeProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName,
                                  const NPVariant* args, uint32_t argCount, NPVariant* result);
typedef bool (*NPN_InvokeDefaultProcPtr)(NPP npp, NPObject* obj, const NPVariant* args,
                                         uint32_t argCount, NPVariant* result);
typedef bool (*NPN_EvaluateProcPtr)(NPP npp, NPObject* obj, NPString* script, NPVariant* result);
typedef bool (*NPN_GetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       NPVariant* result);
typedef bool (*NPN_SetPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName,
                                       const NPVariant* value);
typedef bool (*NPN_RemovePropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasPropertyProcPtr)(NPP npp, NPObject* obj, NPIdentifier propertyName);
typedef bool (*NPN_HasMethodProcPtr)(NPP npp, NPObject* obj, NPIdentifier methodName);
// Releases what a variant from the browser owns, a string's bytes or an object reference.
typedef void (*NPN_ReleaseVariantValueProcPtr)(NPVariant* variant);
typedef void (*NPN_SetExceptionProcPtr)(NPObject* obj, const NPUTF8* message);
typedef bool (*NPN_EnumerateProcPtr)(NPP npp, NPObject* obj, NPIdentifier** identifier,
                                     uint32_t* count);
// Returns nothing, so a caller has no failure to check and cannot tell when func will run.
typedef void (*NPN_PluginThreadAsyncCallProcPtr)(NPP instance, void (*func)(void*), void* userData);
typedef bool (*NPN_ConstructProcPtr)(NPP npp, NPObject* obj, const NPVariant* args,
                                     uint32_t argCount, NPVariant* result);
typedef void (*NPN_GenericProcPtr)(void);

// The browser's table as handed to NP_Initialize; after the 4 bytes of size and version each slot
// is 4 bytes on 32-bit Windows, so an entry sits at 4 + 4 × its index: memalloc, index 8, at 36,
// and setcurrentasyncsurface, index 57, ending the table at 236.
typedef struct _NPNetscapeFuncs {
    uint16_t size;
    uint16_t version;
    // Generic slots: the layout needs them in place, but they have no real signature here, so
    // calling one needs a cast to its true type first.
    NPN_GenericProcPtr geturl;
    NPN_GenericProcPtr posturl;
    NPN_GenericProcPtr requestread;
    NPN_GenericProcPtr newstream;
    NPN_GenericProcPtr write;
    NPN_GenericProcPtr destroystream;
    NPN_GenericProcPtr status;
    NPN_GenericProcPtr uagent;
    // Takes a byte count as uint32_t; memory from it is given back through memfree, not the C
    // runtime's free.
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    NPN_GenericProcPtr memflush;
    NPN_GenericProcPtr reloadplugins;
    NPN_GenericProcPtr getJavaEnv;
    NPN_GenericProcPtr getJavaPeer;
    NPN_GenericProcPtr geturlnotify;
    NPN_GenericProcPtr posturlnotify;
    NPN_GetValueProcPtr getvalue;
    NPN_SetValueProcPtr setvalue;
    NPN_GenericProcPtr invalidaterect;
    NPN_GenericProcPtr invalidateregion;
    NPN_GenericProcPtr forceredraw;
    NPN_GetStringIdentifierProcPtr getstringidentifier;
    NPN_GetStringIdentifiersProcPtr getstringidentifiers;
    NPN_GetIntIdentifierProcPtr getintidentifier;
    NPN_IdentifierIsStringProcPtr identifierisstring;
    NPN_UTF8FromIdentifierProcPtr utf8fromidentifier;
    NPN_IntFromIdentifierProcPtr intfromidentifier;
    NPN_CreateObjectProcPtr createobject;
    NPN_RetainObjectProcPtr retainobject;
    NPN_ReleaseObjectProcPtr releaseobject;
    NPN_InvokeProcPtr invoke;
    NPN_InvokeDefaultProcPtr invokeDefault;
    NPN_EvaluateProcPtr evaluate;
    NPN_GetPropertyProcPtr getproperty;
    NPN_SetPropertyProcPtr setproperty;
    NPN_RemovePropertyProcPtr removeproperty;
    NPN_HasPropertyProcPtr hasproperty;
    NPN_HasMethodProcPtr hasmethod;
    NPN_ReleaseVariantValueProcPtr releasevariantvalue;
    NPN_SetExceptionProcPtr setexception;
    NPN_GenericProcPtr pushpopupsenabledstate;
    NPN_GenericProcPtr poppopupsenabledstate;
    NPN_EnumerateProcPtr enumerate;
    NPN_PluginThreadAsyncCallProcPtr pluginthreadasynccall;
    NPN_ConstructProcPtr construct;
    NPN_GenericProcPtr getvalueforurl;
    NPN_GenericProcPtr setvalueforurl;
    NPN_GenericProcPtr getauthenticationinfo;
    NPN_GenericProcPtr scheduletimer;
    NPN_GenericProcPtr unscheduletimer;
    NPN_GenericProcPtr popupcontextmenu;
    NPN_GenericProcPtr convertpoint;
    NPN_GenericProcPtr handleevent;
    NPN_GenericProcPtr unfocusinstance;
    NPN_GenericProcPtr urlredirectresponse;
    NPN_GenericProcPtr initasyncsurface;
    NPN_GenericProcPtr finalizeasyncsurface;
    NPN_GenericProcPtr setcurrentasyncsurface;
} NPNetscapeFuncs;

// ---- the module's exports -------------------------------------------------------------

typedef NPError(__stdcall* NP_GetEntryPointsFunc)(NPPluginFuncs* pluginFuncs);
// Pointer types for the module's exports as a loader would look them up; their __stdcall must
// agree with NP_EXPORT so caller and callee clean the stack the same way.
typedef NPError(__stdcall* NP_InitializeFunc)(NPNetscapeFuncs* browserFuncs);
typedef NPError(__stdcall* NP_ShutdownFunc)(void);
typedef const char*(__stdcall* NP_GetMIMEDescriptionFunc)(void);

// ---- variant helpers (the published macros, as inline functions) ----------------------

inline void VOID_TO_NPVARIANT(NPVariant& v) { v.type = NPVariantType_Void; v.value.objectValue = nullptr; }
// Writing objectValue as null gives the union a defined pointer, so a reader that checks
// objectValue before type sees null rather than stale bits.
inline void NULL_TO_NPVARIANT(NPVariant& v) { v.type = NPVariantType_Null; v.value.objectValue = nullptr; }
// Only the union member named by type is written; the rest of the union keeps whatever it held.
inline void BOOLEAN_TO_NPVARIANT(bool b, NPVariant& v) { v.type = NPVariantType_Bool; v.value.boolValue = b; }
inline void INT32_TO_NPVARIANT(int32_t i, NPVariant& v) { v.type = NPVariantType_Int32; v.value.intValue = i; }
inline void DOUBLE_TO_NPVARIANT(double d, NPVariant& v) { v.type = NPVariantType_Double; v.value.doubleValue = d; }
// Stores the pointer and length without copying the bytes, so s must outlive every use of v.
inline void STRINGN_TO_NPVARIANT(const NPUTF8* s, uint32_t len, NPVariant& v) {
    v.type = NPVariantType_String;
    v.value.stringValue.UTF8Characters = s;
    v.value.stringValue.UTF8Length = len;
}
// Takes no reference of its own: no retainobject is called, so a reference the variant is to carry
// must already be held by the caller.
inline void OBJECT_TO_NPVARIANT(NPObject* o, NPVariant& v) { v.type = NPVariantType_Object; v.value.objectValue = o; }

// ---- what a 32-bit browser relies on --------------------------------------------------

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(NPObject) == 8, "NPObject layout");
// These checks exist only in 32-bit Windows builds, where pointers are 4 bytes; NPString, like
// NPObject above, is one 4-byte pointer plus one 4-byte integer, 8 in all.
static_assert(sizeof(NPString) == 8, "NPString layout");
// type fills offsets 0 to 3, four bytes of padding bring value to the 8-byte alignment its double
// needs, and the double makes the union 8 bytes, giving 16.
static_assert(sizeof(NPVariant) == 16 && offsetof(NPVariant, value) == 8, "NPVariant layout");
// Thirteen 4-byte fields: construct is the thirteenth, at 12 × 4 = 48.
static_assert(sizeof(NPClass) == 52 && offsetof(NPClass, construct) == 48, "NPClass layout");
// window, x, y, width and height take 4 bytes each, putting the 8-byte clipRect at 20 and type at
// 28, 32 bytes in all.
static_assert(sizeof(NPWindow) == 32 && offsetof(NPWindow, clipRect) == 20 &&
                  offsetof(NPWindow, type) == 28,
              "NPWindow layout");
// newp follows the two uint16_t fields at 4; asfile is the sixth pointer, at 4 + 5 × 4 = 24, and
// javaClass the twelfth, at 48.
static_assert(offsetof(NPPluginFuncs, newp) == 4 && offsetof(NPPluginFuncs, asfile) == 24 &&
                  offsetof(NPPluginFuncs, javaClass) == 48 &&
                  offsetof(NPPluginFuncs, getvalue) == 52 && offsetof(NPPluginFuncs, setvalue) == 56 &&
                  sizeof(NPPluginFuncs) == 84,
              "NPPluginFuncs layout");
// Spot checks against 4 + 4 × index: createobject is index 27, at 112, and construct index 44, at
// 180; 58 pointers end the table at 236.
static_assert(offsetof(NPNetscapeFuncs, memalloc) == 36 && offsetof(NPNetscapeFuncs, getvalue) == 68 &&
                  offsetof(NPNetscapeFuncs, getstringidentifier) == 88 &&
                  offsetof(NPNetscapeFuncs, utf8fromidentifier) == 104 &&
                  offsetof(NPNetscapeFuncs, createobject) == 112 &&
                  offsetof(NPNetscapeFuncs, invoke) == 124 &&
                  offsetof(NPNetscapeFuncs, releasevariantvalue) == 156 &&
                  offsetof(NPNetscapeFuncs, setexception) == 160 &&
                  offsetof(NPNetscapeFuncs, construct) == 180 && sizeof(NPNetscapeFuncs) == 236,
              "NPNetscapeFuncs layout");
#endif
