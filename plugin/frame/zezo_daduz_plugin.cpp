#include "frame/zezo_daduz_plugin.h"

#include <new>

#include "controller/hidden_window.h"
#include "frame/browser_funcs.h"
#include "frame/log.h"
#include "frame/plugin_identity.h"
#include "script/zezo_daduz_script_object.h"

namespace {

// One window class for all instances. It is registered under the executable's module but
// its procedure lives in this DLL, so it is unregistered when the last hidden window goes:
// a class left behind after the browser unloads the plug-in would point into freed code
// and block the next registration.
ATOM g_hiddenWindowClass = 0;
int g_hiddenWindowCount = 0;

// The window's extra bytes that hold its instance beside the property: read on every message,
// where the property would cost a trip to the system each time.
constexpr int kInstanceSlot = 0;

ATOM RegisterHiddenWindowClass() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kHiddenWindowClass;
    return RegisterClassExW(&windowClass);
}

void ReleaseHiddenWindowClass() {
    if (--g_hiddenWindowCount > 0 || !g_hiddenWindowClass) return;
    UnregisterClassW(MAKEINTATOM(g_hiddenWindowClass), GetModuleHandleW(nullptr));
    g_hiddenWindowClass = 0;
}

}  // namespace

PluginBase* CreateZezoDaduzPlugin() { return new (std::nothrow) ZezoDaduzPlugin; }

ZezoDaduzPlugin::~ZezoDaduzPlugin() {
    if (notifyLibrary) FreeLibrary(notifyLibrary);
}

ZezoDaduzPlugin* ZezoDaduzPlugin::FromWindow(HWND hwnd) {
    return static_cast<ZezoDaduzPlugin*>(GetPropW(hwnd, kInstanceProperty));
}

ZezoDaduzPlugin* ZezoDaduzPlugin::FromHiddenWindow(HWND hwnd) {
    // Extra bytes of a window of any other class (or of a handle reused by one) hold no
    // instance.
    const ATOM windowClass = static_cast<ATOM>(GetClassWord(hwnd, GCW_ATOM));
    if (!windowClass || windowClass != g_hiddenWindowClass) return nullptr;
    return reinterpret_cast<ZezoDaduzPlugin*>(GetWindowLongPtrW(hwnd, kInstanceSlot));
}

NPError ZezoDaduzPlugin::Init(NPP instance, uint16_t, int16_t, char*[], char*[], NPSavedData*) {
    WriteLog("msg", "ZezoDaduzPlugin Init");
    scriptObject = nullptr;
    instance->pdata = static_cast<PluginBase*>(this);
    npp = instance;
    return NPERR_NO_ERROR;
}

NPError ZezoDaduzPlugin::UnInit(NPSavedData**) {
    WriteLog("msg", "ZezoDaduzPlugin UnInit");
    if (ZezoDaduzScriptObject* object = scriptObject) {
        scriptObject = nullptr;
        // The creation reference; the browser's own references keep the object alive.
        NPN_ReleaseObject(object);
    }
    if (hiddenWindow) {
        HWND window = hiddenWindow;
        hiddenWindow = nullptr;
        DestroyWindow(window);
        ReleaseHiddenWindowClass();
    }
    return NPERR_NO_ERROR;
}

NPError ZezoDaduzPlugin::SetWindow(NPWindow* npWindow) {
    if (!npWindow) return NPERR_GENERIC_ERROR;
    window = npWindow->window;
    if (!window || hiddenWindow) return NPERR_NO_ERROR;
    if (!g_hiddenWindowClass) g_hiddenWindowClass = RegisterHiddenWindowClass();
    hiddenWindow = CreateWindowExW(0, MAKEINTATOM(g_hiddenWindowClass), kHiddenWindowTitle, 0, 0, 0,
                                   100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hiddenWindow) {
        ++g_hiddenWindowCount;
        SetPropW(hiddenWindow, kInstanceProperty, this);
        SetWindowLongPtrW(hiddenWindow, kInstanceSlot, reinterpret_cast<LONG_PTR>(this));
    }
    return NPERR_NO_ERROR;
}

NPError ZezoDaduzPlugin::GetValue(NPPVariable variable, void* value) {
    switch (variable) {
    case NPPVpluginNeedsXEmbed:
        *static_cast<NPBool*>(value) = 1;
        return NPERR_NO_ERROR;
    case NPPVpluginScriptableNPObject:
        if (!scriptObject) {
            scriptObject = CreateScriptObject(npp);
            WriteLog("GetValue", "ZezoDaduzPlugin GetValue");
        }
        if (!scriptObject) return NPERR_OUT_OF_MEMORY_ERROR;
        // The browser releases what it is handed; the instance keeps its creation
        // reference until UnInit.
        *static_cast<NPObject**>(value) = NPN_RetainObject(scriptObject);
        return NPERR_NO_ERROR;
    default:
        return NPERR_GENERIC_ERROR;
    }
}

ZezoDaduzScriptObject* ZezoDaduzPlugin::CreateScriptObject(NPP instance) {
    ScriptObjectClass.allocate = &ZezoDaduzScriptObject::Allocate;
    NPObject* object = NPN_CreateObject(instance, &ScriptObjectClass);
    if (!object) return nullptr;
    auto* scriptable = static_cast<ZezoDaduzScriptObject*>(ScriptObjectBase::FromNPObject(object));
    scriptable->RegisterMethods();
    return scriptable;
}

std::wstring ZezoDaduzPlugin::GetReceiverName() { return std::wstring(); }

HWND ZezoDaduzPlugin::GetReceiverWindow() { return hiddenWindow; }
