/*
 * Keeps one process-wide map from exact MIME type to factory; RegisterPluginFactories fills it and
 * each successful FindPluginFactory lookup builds a new instance.
 */
#include "frame/factory_registry.h"

#include "frame/plugin_identity.h"
#include "frame/zezo_daduz_plugin.h"

PluginFactoryMap& PluginFactoryRegistry() {
    // Built on first call, so no static initialiser order matters.
    static PluginFactoryMap registry;
    return registry;
}

void RegisterPluginFactories() {
    PluginFactoryEntry entry{kPluginMimeType, &CreateZezoDaduzPlugin};
    PluginFactoryRegistry().insert({entry.mimeType, entry});   // never replaces
}

PluginBase* FindPluginFactory(const char* mimeType) {
    if (!mimeType) return nullptr;
    auto found = PluginFactoryRegistry().find(std::string(mimeType));
    if (found == PluginFactoryRegistry().end()) return nullptr;
    return found->second.create();
}
