// Maps a MIME type (exact, case-sensitive) to the factory that builds its instance object.
#pragma once

#include <map>
#include <string>

#include "frame/plugin_base.h"

struct PluginFactoryEntry {
    std::string mimeType;
    PluginBase* (*create)();   // a new instance, or null when memory runs out
};

using PluginFactoryMap = std::map<std::string, PluginFactoryEntry>;

PluginFactoryMap& PluginFactoryRegistry();

// Registers this module's one MIME type; a type already present is left as it is.
void RegisterPluginFactories();

// A new instance for the type, or null when the type is unknown or memory runs out.
PluginBase* FindPluginFactory(const char* mimeType);
