// The entry layer: every NPP call is forwarded to the instance object that the NPP's pdata
// holds. The entries hold no state and no logic of their own.
#include "frame/entry_points.h"

#include "frame/browser_funcs.h"
#include "frame/factory_registry.h"
#include "frame/plugin_identity.h"
#include "link/shared_section.h"

namespace {

PluginBase* InstanceOf(NPP npp) { return npp ? static_cast<PluginBase*>(npp->pdata) : nullptr; }

NPError NPP_New(NPMIMEType pluginType, NPP npp, uint16_t mode, int16_t argc, char* argn[],
                char* argv[], NPSavedData* saved) {
    PluginBase* plugin = FindPluginFactory(pluginType);
    if (!plugin) return NPERR_OUT_OF_MEMORY_ERROR;
    return plugin->Init(npp, mode, argc, argn, argv, saved);
}

// The browser only calls the entries below for an NPP whose NPP_New succeeded; one without
// instance data gets the answer NPP_GetValue gives: no error, no effect.
NPError NPP_Destroy(NPP npp, NPSavedData** save) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->UnInit(save) : NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP npp, NPWindow* window) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->SetWindow(window) : NPERR_NO_ERROR;
}

NPError NPP_NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->NewStream(type, stream, seekable, stype) : NPERR_NO_ERROR;
}

NPError NPP_DestroyStream(NPP npp, NPStream* stream, NPReason reason) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->DestroyStream(stream, reason) : NPERR_NO_ERROR;
}

void NPP_StreamAsFile(NPP npp, NPStream* stream, const char* fname) {
    if (PluginBase* plugin = InstanceOf(npp)) plugin->StreamAsFile(stream, fname);
}

int32_t NPP_WriteReady(NPP npp, NPStream* stream) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->WriteReady(stream) : 0;
}

int32_t NPP_Write(NPP npp, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->Write(stream, offset, len, buffer) : 0;
}

void NPP_Print(NPP npp, NPPrint* platformPrint) {
    if (PluginBase* plugin = InstanceOf(npp)) plugin->Print(platformPrint);
}

int16_t NPP_HandleEvent(NPP npp, void* event) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->HandleEvent(event) : 0;
}

void NPP_URLNotify(NPP npp, const char* url, NPReason reason, void* notifyData) {
    if (PluginBase* plugin = InstanceOf(npp)) plugin->URLNotify(url, reason, notifyData);
}

NPError NPP_GetValue(NPP npp, NPPVariable variable, void* value) {
    if (!npp) {  // a question about the plug-in as a whole
        switch (variable) {
        case NPPVpluginNameString:
            *static_cast<const char**>(value) = kPluginName;
            return NPERR_NO_ERROR;
        case NPPVpluginDescriptionString:
            *static_cast<const char**>(value) = kPluginDescription;
            return NPERR_NO_ERROR;
        default:
            return NPERR_GENERIC_ERROR;
        }
    }
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->GetValue(variable, value) : NPERR_NO_ERROR;
}

NPError NPP_SetValue(NPP npp, NPNVariable variable, void* value) {
    PluginBase* plugin = InstanceOf(npp);
    return plugin ? plugin->SetValue(variable, value) : NPERR_NO_ERROR;
}

}  // namespace

extern "C" {

NPError __stdcall NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
    // Only the version and the 13 entries: size, javaClass and later fields stay the browser's.
    pluginFuncs->version = kPluginTableVersion;
    pluginFuncs->newp = NPP_New;
    pluginFuncs->destroy = NPP_Destroy;
    pluginFuncs->setwindow = NPP_SetWindow;
    pluginFuncs->newstream = NPP_NewStream;
    pluginFuncs->destroystream = NPP_DestroyStream;
    pluginFuncs->asfile = NPP_StreamAsFile;
    pluginFuncs->writeready = NPP_WriteReady;
    pluginFuncs->write = NPP_Write;
    pluginFuncs->print = NPP_Print;
    pluginFuncs->event = NPP_HandleEvent;
    pluginFuncs->urlnotify = NPP_URLNotify;
    pluginFuncs->getvalue = NPP_GetValue;
    pluginFuncs->setvalue = NPP_SetValue;
    return NPERR_NO_ERROR;
}

NPError __stdcall NP_Initialize(NPNetscapeFuncs* browserFuncs) {
    RegisterPluginFactories();
    if (!browserFuncs) return NPERR_INVALID_FUNCTABLE_ERROR;
    if ((browserFuncs->version >> 8) > 0) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    BrowserFuncs = browserFuncs;
    return NPERR_NO_ERROR;
}

NPError __stdcall NP_Shutdown(void) {
    // No acknowledgement can be handled after this: sections still waiting for one are closed.
    CloseAllSentSections();
    return NPERR_NO_ERROR;
}

const char* __stdcall NP_GetMIMEDescription(void) { return kPluginMimeType; }

}  // extern "C"
