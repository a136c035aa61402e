// The module's four exports, as a browser calls them.
#pragma once

#include "frame/np_interface.h"

extern "C" {
NPError __stdcall NP_GetEntryPoints(NPPluginFuncs* pluginFuncs);
NPError __stdcall NP_Initialize(NPNetscapeFuncs* browserFuncs);
NPError __stdcall NP_Shutdown(void);
const char* __stdcall NP_GetMIMEDescription(void);
}
