// One embedding of the plug-in: the NPP the browser owns and the NPP calls made on it.
#pragma once

#include <windows.h>

#include <string>

#include "frame/np_interface.h"

class PluginInstance {
public:
    explicit PluginInstance(const NPPluginFuncs& funcs) : funcs_(funcs) {}
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    NPP npp() { return &npp_; }
    bool alive() const { return alive_; }

    NPError New(const std::string& mimeType);   // NPP_New, mode NP_EMBED
    NPError SetWindow(HWND window);             // NPP_SetWindow with the page's window
    // NPP_GetValue(NPPVpluginScriptableNPObject); the caller owns the returned reference.
    NPError GetScriptableObject(NPObject** object);
    NPError Destroy();                          // NPP_Destroy, once

private:
    const NPPluginFuncs& funcs_;
    NPP_t npp_{};
    NPWindow window_{};
    bool alive_ = false;
};
