/*
 * Loads the plug-in DLL from the executable's folder and takes it through a browser's start-up
 * steps in order: entry points, initialization with the bench browser's table, one instance, a
 * window, then the scriptable object. Each step stops at the first failure and records why in
 * error_, leaving later members unset, so the destructor undoes only what was done. Call then
 * invokes methods through the scriptable object's class, as page script would.
 */
#include "loaded_plugin.h"

#include <cstring>

namespace {

constexpr wchar_t kPluginFile[] = L"zezo_daduz.dll";
constexpr char kMimeType[] = "application/x-npulozezodaduz";
constexpr wchar_t kHiddenWindowClass[] = L"CreateInstanceInZezoDaduzWindowClass";
constexpr wchar_t kHiddenWindowTitle[] = L"{326CBDFC-CB6F-4F86-8F14-EF8EB280DF59}";

// The plug-in sits beside the benchmark, as in build/bin.
std::wstring PluginPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the path up to and including the last separator and appends the plug-in's file name.
    // With no separator, npos + 1 wraps to 0 and the bare file name is used.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + kPluginFile;
}

}  // namespace

LoadedPlugin::LoadedPlugin(BenchBrowser& browser) : browser_(browser) {
    module_ = LoadLibraryW(PluginPath().c_str());
    if (!module_) {
        error_ = "zezo_daduz.dll does not load";
        return;
    }
    auto getEntryPoints = reinterpret_cast<NP_GetEntryPointsFunc>(
        reinterpret_cast<void*>(GetProcAddress(module_, "NP_GetEntryPoints")));
    auto initialize = reinterpret_cast<NP_InitializeFunc>(
        reinterpret_cast<void*>(GetProcAddress(module_, "NP_Initialize")));
    funcs_.size = sizeof funcs_;
    if (!getEntryPoints || !initialize || getEntryPoints(&funcs_) != NPERR_NO_ERROR ||
        initialize(browser_.table()) != NPERR_NO_ERROR) {
        error_ = "the plug-in's entry points fail";
        return;
    }
    // The MIME type is copied into a writable buffer because newp takes a non-const char pointer.
    char mime[sizeof kMimeType];
    std::memcpy(mime, kMimeType, sizeof kMimeType);
    if (funcs_.newp(mime, &npp_, NP_EMBED, 0, nullptr, nullptr, nullptr) != NPERR_NO_ERROR) {
        error_ = "NPP_New fails";
        return;
    }
    created_ = true;
    page_ = CreateWindowExW(0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    ShowWindow(page_, SW_SHOW);   // the page's frame is the foreground window
    NPWindow window = {};
    window.window = page_;
    window.width = 100;
    window.height = 100;
    window.type = NPWindowTypeWindow;
    funcs_.setwindow(&npp_, &window);
    hidden_ = FindWindowW(kHiddenWindowClass, kHiddenWindowTitle);
    if (funcs_.getvalue(&npp_, NPPVpluginScriptableNPObject, &scriptable_) != NPERR_NO_ERROR || !scriptable_ ||
        !hidden_) {
        error_ = "no hidden window or scriptable object";
    }
}

LoadedPlugin::~LoadedPlugin() {
    // Teardown runs in reverse order of creation: the scriptable object first, then the instance,
    // then the page window.
    if (scriptable_) browser_.table()->releaseobject(scriptable_);
    if (created_) funcs_.destroy(&npp_, nullptr);
    if (page_) DestroyWindow(page_);
    // The module stays loaded: the instance keeps its notification library until the end.
}

bool LoadedPlugin::Call(const char* method, const NPVariant* args, uint32_t argCount) {
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    // The method name is interned through the browser, as the plug-in's own lookups would be. The
    // result is released afterwards, so string or object results are not kept.
    bool ok = scriptable_->_class->invoke(scriptable_, browser_.StringId(method), args, argCount, &result);
    browser_.table()->releasevariantvalue(&result);
    return ok;
}
