#include "frame/zezo_daduz_plugin.h"

#include <new>

#include "frame/browser_funcs.h"
#include "frame/hidden_window_class.h"
#include "frame/log.h"
#include "frame/plugin_identity.h"
#include "link/shared_section.h"
#include "script/zezo_daduz_script_object.h"

namespace {

int g_liveInstances = 0;

}  // namespace

PluginBase* CreateZezoDaduzPlugin() {
    auto* plugin = new (std::nothrow) ZezoDaduzPlugin;
    if (plugin) plugin->madeByFactory_ = true;
    return plugin;
}

ZezoDaduzPlugin::ZezoDaduzPlugin() { ++g_liveInstances; }

ZezoDaduzPlugin::~ZezoDaduzPlugin() {
    DestroyOwnedHiddenWindow(hiddenWindow, this);
    if (notifyLibrary) FreeLibrary(notifyLibrary);
    --g_liveInstances;
}

int ZezoDaduzPlugin::LiveCount() { return g_liveInstances; }

ZezoDaduzPlugin* ZezoDaduzPlugin::FromWindow(HWND hwnd) {
    return static_cast<ZezoDaduzPlugin*>(GetPropW(hwnd, kInstanceProperty));
}

ZezoDaduzPlugin* ZezoDaduzPlugin::FromHiddenWindow(HWND hwnd) {
    return static_cast<ZezoDaduzPlugin*>(HiddenWindowOwner(hwnd));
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
    tornDown_ = true;
    // Each step clears what it releases before releasing it, so that a second pass after a
    // failure does only what is left.
    if (HWND own = hiddenWindow) {
        hiddenWindow = nullptr;
        // Acknowledgements addressed to the window can no longer arrive.
        AbandonSentSections(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(own)));
        // Gone with the window: its property and its retry timer.
        DestroyOwnedHiddenWindow(own, this);
    }
    ZezoDaduzScriptObject* object = scriptObject;
    scriptObject = nullptr;
    // A page that still holds the object gets false from every method from here on.
    if (object) object->plugin = nullptr;
    // The browser forgets this NPP; nothing may reach the instance through it again.
    if (npp && npp->pdata == static_cast<PluginBase*>(this)) npp->pdata = nullptr;
    if (object) {
        // The creation reference; the browser's own references keep the object alive. Its
        // deallocation may delete this instance: nothing of it is touched afterwards.
        NPN_ReleaseObject(object);
        return NPERR_NO_ERROR;
    }
    DeleteIfUnused();
    return NPERR_NO_ERROR;
}

void ZezoDaduzPlugin::HiddenWindowGone(HWND gone) {
    if (gone != hiddenWindow) return;
    hiddenWindow = nullptr;
    // Acknowledgements addressed to the window can no longer arrive.
    AbandonSentSections(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gone)));
}

void ZezoDaduzPlugin::ScriptObjectGone() {
    scriptObjectAlive_ = false;
    if (scriptObject) scriptObject = nullptr;   // released by the browser before NPP_Destroy
    DeleteIfUnused();
}

void ZezoDaduzPlugin::DeleteIfUnused() {
    if (madeByFactory_ && tornDown_ && !scriptObjectAlive_) delete this;
}

NPError ZezoDaduzPlugin::SetWindow(NPWindow* npWindow) {
    if (!npWindow) return NPERR_GENERIC_ERROR;
    window = npWindow->window;
    if (!window || hiddenWindow || tornDown_) return NPERR_NO_ERROR;
    hiddenWindow = CreateHiddenWindow(this);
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
    scriptObjectAlive_ = true;
    scriptable->RegisterMethods();
    return scriptable;
}

std::wstring ZezoDaduzPlugin::GetReceiverName() { return std::wstring(); }

HWND ZezoDaduzPlugin::GetReceiverWindow() { return hiddenWindow; }
