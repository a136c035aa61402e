// The plug-in DLL as a browser holds it: loaded, its four exports bound, unloaded at the end.
#pragma once

#include <windows.h>

#include <string>

#include "frame/np_interface.h"

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule() { Unload(); }
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // LoadLibraryW and GetProcAddress of the four undecorated exports.
    bool Load(const std::wstring& path, std::string* error);
    void Unload();  // FreeLibrary

    NPError GetEntryPoints(NPPluginFuncs* funcs) { return getEntryPoints_(funcs); }
    NPError Initialize(NPNetscapeFuncs* funcs) { return initialize_(funcs); }
    NPError Shutdown() { return shutdown_(); }
    const char* MimeDescription() { return getMimeDescription_(); }

private:
    HMODULE module_ = nullptr;
    NP_GetEntryPointsFunc getEntryPoints_ = nullptr;
    NP_InitializeFunc initialize_ = nullptr;
    NP_ShutdownFunc shutdown_ = nullptr;
    NP_GetMIMEDescriptionFunc getMimeDescription_ = nullptr;
};

// The full path of the plug-in: the given one made absolute, or zezo_daduz.dll beside the host.
std::wstring ResolvePluginPath(const std::wstring& given);

// "NPERR_GENERIC_ERROR (1)" and so on, for people.
std::string DescribeNPError(NPError error);
