// The plug-in's own module handle, saved by the DLL entry routine; null inside a test
// program, where the program's own file stands in for the plug-in's.
#pragma once

#include <windows.h>

HMODULE PluginModule();
void SetPluginModule(HMODULE module);
