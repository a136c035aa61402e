#include "page_session.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "browser_table.h"
#include "event_loop.h"
#include "exit_codes.h"
#include "file_text.h"
#include "page_runtime.h"
#include "page_state.h"
#include "plugin_discovery.h"
#include "plugin_instance.h"
#include "plugin_module.h"
#include "plugin_objects.h"
#include "text_utf8.h"
#include "version_info.h"
#include "watchdog.h"

namespace {

constexpr size_t kMaxScriptBytes = 16 * 1024 * 1024;

EventLoop* g_loop = nullptr;
PageRuntime* g_runtime = nullptr;

void Fail(const std::string& message) {
    std::fprintf(stderr, "zezo-host: %s\n", message.c_str());
    std::fflush(stderr);
}

bool ReadScript(const std::wstring& path, std::string* source, std::string* error) {
    if (ReadWholeFile(path, kMaxScriptBytes, source)) return true;
    *error = "cannot read page script " + WideToUtf8(path) + " (unreadable or over 16 MB)";
    return false;
}

// NPP_Destroy, then what a browser does once the instance is gone: invalidate the objects it
// made and drop the page's references to them.
bool DestroyInstance(PluginInstance& instance) {
    if (!instance.alive()) return false;
    NPError result = instance.Destroy();
    if (result != NPERR_NO_ERROR) Fail("NPP_Destroy answered " + DescribeNPError(result));
    browser::InvalidateObjectsOf(instance.npp());
    plugin_objects::ReleaseAll();
    return true;
}

void PostAsyncCall(void (*func)(void*), void* data) {
    if (g_loop) g_loop->PostAsyncCall(func, data);
}

bool Evaluate(NPP, NPString* script, NPVariant* result) {
    return g_runtime && g_runtime->Evaluate(*script, result);
}

void QuitLoop() {
    if (g_loop) g_loop->Quit();
}

int Outcome(const HostOptions& options) {
    const PageState& page = Page();
    switch (page.end) {
    case PageEnd::Exit: return page.exitCode;
    case PageEnd::ScriptError: return exit_code::kScriptError;
    case PageEnd::TimeLimit:
        Fail("the page did not end within its time limit of " + std::to_string(options.timeoutSeconds) + " s");
        return exit_code::kTimeLimit;
    default: return exit_code::kOk;
    }
}

}  // namespace

int RunPage(const HostOptions& options) {
    std::string error;
    std::string source;
    if (!ReadScript(options.scriptPath, &source, &error)) {
        Fail(error);
        return exit_code::kHostInput;
    }
    std::wstring pluginPath;
    std::string mimeType;
    if (!ChoosePluginFile(options, false, &pluginPath, &mimeType, &error)) {
        Fail(error);
        return exit_code::kHostInput;
    }
    if (GetFileAttributesW(pluginPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Fail("plug-in file not found: " + WideToUtf8(pluginPath));
        return exit_code::kHostInput;
    }
    if (!options.mimeType.empty()) mimeType = options.mimeType;
    if (mimeType.empty()) {
        PluginVersionInfo info;
        if (!ReadPluginVersionInfo(pluginPath, &info, &error)) {
            Fail("cannot learn the MIME type of " + WideToUtf8(pluginPath) + ": " + error);
            return exit_code::kHostInput;
        }
        mimeType = info.mimeType;
    }
    PluginModule module;
    if (!module.Load(pluginPath, &error)) {
        Fail(error);
        return exit_code::kHostInput;
    }

    Page().deadlineTick = GetTickCount64() + static_cast<uint64_t>(options.timeoutSeconds) * 1000u;
    Page().onEnd = QuitLoop;
    StartWatchdog(static_cast<uint32_t>(options.timeoutSeconds));

    EventLoop loop;
    PageRuntime runtime;
    if (!loop.Create(&error) || !runtime.Create(&loop, &error)) {
        Fail(error);
        return exit_code::kHostInput;
    }
    g_loop = &loop;
    g_runtime = &runtime;
    browser::PageHooks hooks;
    hooks.windowObject = runtime.windowObject();
    hooks.pageWindow = loop.window();
    hooks.postAsyncCall = PostAsyncCall;
    hooks.evaluate = Evaluate;
    browser::SetPageHooks(hooks);

    NPPluginFuncs funcs{};
    funcs.size = sizeof(funcs);
    NPError result = module.GetEntryPoints(&funcs);
    if (result != NPERR_NO_ERROR) {
        Fail("NP_GetEntryPoints answered " + DescribeNPError(result));
        return exit_code::kHostInput;
    }
    result = module.Initialize(browser::Table());
    if (result != NPERR_NO_ERROR) {
        Fail("NP_Initialize answered " + DescribeNPError(result));
        return exit_code::kHostInput;
    }

    int status = exit_code::kOk;
    PluginInstance instance(funcs);
    result = instance.New(mimeType);
    if (result != NPERR_NO_ERROR) {
        Fail("NPP_New for " + mimeType + " answered " + DescribeNPError(result));
        status = exit_code::kHostInput;
    } else {
        result = instance.SetWindow(loop.window());
        if (result != NPERR_NO_ERROR) Fail("warning: NPP_SetWindow answered " + DescribeNPError(result));
        NPObject* scriptable = nullptr;
        result = instance.GetScriptableObject(&scriptable);
        if (result != NPERR_NO_ERROR || !scriptable) {
            Fail("the plug-in gave no scriptable object: NPP_GetValue answered " + DescribeNPError(result));
            status = exit_code::kHostInput;
        } else {
            runtime.InstallPlugin(scriptable);
            browser::Table()->releaseobject(scriptable);  // the page's `plugin` holds its own
            runtime.SetDestroyPlugin([&instance] { return DestroyInstance(instance); });
            runtime.RunScript(source, WideToUtf8(options.scriptPath));
            loop.Run();
            status = Outcome(options);
        }
        DestroyInstance(instance);
    }

    runtime.Destroy();
    browser::SetPageHooks(browser::PageHooks());
    g_runtime = nullptr;
    g_loop = nullptr;
    module.Shutdown();
    module.Unload();
    StopWatchdog();
    return status;
}
