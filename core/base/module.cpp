/*
 * Stores the module handle SetPluginModule was given; it stays null until then.
 */
#include "module.h"

namespace {
HMODULE g_module = nullptr;
}

HMODULE PluginModule() { return g_module; }
void SetPluginModule(HMODULE module) { g_module = module; }
