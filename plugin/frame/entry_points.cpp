// The entry layer: every NPP call is forwarded to the instance object that the NPP's pdata
// holds. The entries hold no state and no logic of their own.
#include "frame/entry_points.h"

#include "frame/browser_funcs.h"
#include "frame/factory_registry.h"
#include "frame/guard.h"
#include "frame/plugin_identity.h"
#include "link/shared_section.h"

namespace {

PluginBase* InstanceOf(NPP npp) { return npp ? static_cast<PluginBase*>(npp->pdata) : nullptr; }

// Runs one NPP call on the instance behind npp. The browser only calls these entries for an
// NPP whose NPP_New succeeded; one without instance data gets the answer NPP_GetValue gives:
// no error, no effect. A failure inside the instance answers `onFailure`.
template <typename Result, typename Call>
Result Forward(const char* edge, NPP npp, Result onFailure, Call&& call) {
    return Guarded(edge, onFailure, [&] {
        PluginBase* plugin = InstanceOf(npp);
        return plugin ? call(plugin) : Result();   // 0: NPERR_NO_ERROR, or nothing handled
    });
}

template <typename Call>
void ForwardVoid(const char* edge, NPP npp, Call&& call) {
    Guarded(edge, [&] {
        if (PluginBase* plugin = InstanceOf(npp)) call(plugin);
    });
}

NPError NPP_New(NPMIMEType pluginType, NPP npp, uint16_t mode, int16_t argc, char* argn[],
                char* argv[], NPSavedData* saved) {
    PluginBase* plugin = nullptr;
    void* const pdataBefore = npp ? npp->pdata : nullptr;
    return GuardedCall(
        "NPP_New",
        [&] {
            plugin = FindPluginFactory(pluginType);
            if (!plugin) return NPERR_OUT_OF_MEMORY_ERROR;
            return plugin->Init(npp, mode, argc, argn, argv, saved);
        },
        [&](GuardFailure) {
            // Nothing may be left behind: the browser forgets an NPP whose NPP_New failed.
            if (npp) npp->pdata = pdataBefore;
            delete plugin;
            return NPERR_OUT_OF_MEMORY_ERROR;
        });
}

NPError NPP_Destroy(NPP npp, NPSavedData** save) {
    return GuardedCall(
        "NPP_Destroy",
        [&] {
            PluginBase* plugin = InstanceOf(npp);
            return plugin ? plugin->UnInit(save) : NPERR_NO_ERROR;
        },
        [&](GuardFailure) {
            // The browser will not call again: finish the teardown. Each step clears what it
            // releases before releasing it, so a second pass does only what is left.
            if (PluginBase* plugin = InstanceOf(npp)) plugin->UnInit(save);
            return NPERR_NO_ERROR;
        });
}

NPError NPP_SetWindow(NPP npp, NPWindow* window) {
    return Forward("NPP_SetWindow", npp, NPERR_GENERIC_ERROR,
                   [&](PluginBase* plugin) { return plugin->SetWindow(window); });
}

NPError NPP_NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) {
    return Forward("NPP_NewStream", npp, NPERR_GENERIC_ERROR, [&](PluginBase* plugin) {
        return plugin->NewStream(type, stream, seekable, stype);
    });
}

NPError NPP_DestroyStream(NPP npp, NPStream* stream, NPReason reason) {
    return Forward("NPP_DestroyStream", npp, NPERR_GENERIC_ERROR,
                   [&](PluginBase* plugin) { return plugin->DestroyStream(stream, reason); });
}

void NPP_StreamAsFile(NPP npp, NPStream* stream, const char* fname) {
    ForwardVoid("NPP_StreamAsFile", npp, [&](PluginBase* plugin) { plugin->StreamAsFile(stream, fname); });
}

int32_t NPP_WriteReady(NPP npp, NPStream* stream) {
    return Forward("NPP_WriteReady", npp, int32_t(0),
                   [&](PluginBase* plugin) { return plugin->WriteReady(stream); });
}

int32_t NPP_Write(NPP npp, NPStream* stream, int32_t offset, int32_t len, void* buffer) {
    return Forward("NPP_Write", npp, int32_t(0),
                   [&](PluginBase* plugin) { return plugin->Write(stream, offset, len, buffer); });
}

void NPP_Print(NPP npp, NPPrint* platformPrint) {
    ForwardVoid("NPP_Print", npp, [&](PluginBase* plugin) { plugin->Print(platformPrint); });
}

int16_t NPP_HandleEvent(NPP npp, void* event) {
    return Forward("NPP_HandleEvent", npp, int16_t(0),
                   [&](PluginBase* plugin) { return plugin->HandleEvent(event); });
}

void NPP_URLNotify(NPP npp, const char* url, NPReason reason, void* notifyData) {
    ForwardVoid("NPP_URLNotify", npp,
                [&](PluginBase* plugin) { plugin->URLNotify(url, reason, notifyData); });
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
    return Forward("NPP_GetValue", npp, NPERR_OUT_OF_MEMORY_ERROR,
                   [&](PluginBase* plugin) { return plugin->GetValue(variable, value); });
}

NPError NPP_SetValue(NPP npp, NPNVariable variable, void* value) {
    return Forward("NPP_SetValue", npp, NPERR_GENERIC_ERROR,
                   [&](PluginBase* plugin) { return plugin->SetValue(variable, value); });
}

}  // namespace

extern "C" {

NPError __stdcall NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
    return Guarded("NP_GetEntryPoints", NPERR_GENERIC_ERROR, [&] {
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
    });
}

NPError __stdcall NP_Initialize(NPNetscapeFuncs* browserFuncs) {
    // A registration that ran out of memory leaves the module as it was, ready for a retry.
    return Guarded("NP_Initialize", NPERR_OUT_OF_MEMORY_ERROR, [&] {
        RegisterPluginFactories();
        if (!browserFuncs) return NPERR_INVALID_FUNCTABLE_ERROR;
        if ((browserFuncs->version >> 8) > 0) return NPERR_INCOMPATIBLE_VERSION_ERROR;
        BrowserFuncs = browserFuncs;
        return NPERR_NO_ERROR;
    });
}

NPError __stdcall NP_Shutdown(void) {
    // No acknowledgement can be handled after this: sections still waiting for one are closed.
    CloseAllSentSections();
    return NPERR_NO_ERROR;
}

const char* __stdcall NP_GetMIMEDescription(void) { return kPluginMimeType; }

}  // extern "C"
