// The built plug-in, loaded through its exports the way a browser loads it, with one instance
// embedded in a page window of this thread and its scriptable object at hand.
#pragma once

#include <string>

#include <windows.h>

#include "bench_browser.h"
#include "frame/np_interface.h"

class LoadedPlugin {
public:
    explicit LoadedPlugin(BenchBrowser& browser);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // Empty when everything is in place; otherwise what failed.
    const std::string& error() const { return error_; }
    // The instance's hidden window: where the message center posts.
    HWND hiddenWindow() const { return hidden_; }
    // Calls a method of the scriptable object as page script does; false when the call failed.
    bool Call(const char* method, const NPVariant* args, uint32_t argCount);

private:
    BenchBrowser& browser_;
    HMODULE module_ = nullptr;
    NPPluginFuncs funcs_{};
    NPP_t npp_{};
    HWND page_ = nullptr;
    HWND hidden_ = nullptr;
    NPObject* scriptable_ = nullptr;
    bool created_ = false;
    std::string error_;
};
