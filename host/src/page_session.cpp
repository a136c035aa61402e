/*
 * Runs one page and turns how it ended into the process's exit status. RunPage reads the script,
 * settles the plug-in file and MIME type, loads the module and arms the time limit. It then
 * creates the event loop and script runtime, publishes them to the browser side as page hooks and
 * initializes the plug-in. Embeddings owns every plug-in instance the page makes. Once the loop
 * stops, the instances go first, then the runtime, the hooks, the module and the watchdog.
 */
#include "page_session.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// These are set once the loop and runtime exist and cleared before RunPage returns. The plain
// functions handed out as hooks check them before use.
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
    // A second destroy of the same instance answers false without calling the plug-in, so
    // host.destroyPlugin reports whether anything happened.
    if (!instance.alive()) return false;
    NPError result = instance.Destroy();
    // A failing NPP_Destroy is only reported; the invalidation and release below still run.
    if (result != NPERR_NO_ERROR) Fail("NPP_Destroy answered " + DescribeNPError(result));
    browser::InvalidateObjectsOf(instance.npp());
    plugin_objects::ReleaseOf(instance.npp());
    return true;
}

void PostAsyncCall(void (*func)(void*), void* data);

// The page's embeddings: the first one (the page's `plugin`) and those host.embedPlugin()
// adds. A destroyed one is freed from the message loop, once no call of it can be running.
class Embeddings {
public:
    Embeddings(const NPPluginFuncs& funcs, const std::string& mimeType, HWND window)
        : funcs_(funcs), mimeType_(mimeType), window_(window) {}
    ~Embeddings() { DestroyAll(); }

    PluginInstance& First() { return first_; }

    NPObject* Embed(std::string* error) {
        auto embedding = std::make_unique<PluginInstance>(funcs_);
        NPError result = embedding->New(mimeType_);
        if (result != NPERR_NO_ERROR) {
            *error = "NPP_New answered " + DescribeNPError(result);
            return nullptr;
        }
        embedding->SetWindow(window_);
        NPObject* scriptable = nullptr;
        result = embedding->GetScriptableObject(&scriptable);
        if (result != NPERR_NO_ERROR || !scriptable) {
            *error = "no scriptable object: NPP_GetValue answered " + DescribeNPError(result);
            // An instance that gave no scriptable object is destroyed, and it is kept until the
            // message loop frees it.
            DestroyInstance(*embedding);
            Bury(std::move(embedding));
            return nullptr;
        }
        // The caller gets the reference GetScriptableObject returned. The instance stays in more_
        // until Destroy or DestroyAll.
        more_.push_back(std::move(embedding));
        return scriptable;
    }

    // The embedding that made the object (null: the first).
    bool Destroy(NPObject* object) {
        if (!object) return DestroyInstance(first_);
        // Objects are matched to instances by the NPP that browser::OwnerOf records. An object
        // from no known embedding answers false.
        NPP owner = browser::OwnerOf(object);
        if (owner == first_.npp()) return DestroyInstance(first_);
        for (auto embedding = more_.begin(); embedding != more_.end(); ++embedding) {
            if ((*embedding)->npp() != owner) continue;
            // The instance leaves more_ before it is destroyed, so a later Destroy for the same
            // owner finds nothing and answers false.
            std::unique_ptr<PluginInstance> gone = std::move(*embedding);
            more_.erase(embedding);
            bool destroyed = DestroyInstance(*gone);
            Bury(std::move(gone));
            return destroyed;
        }
        return false;
    }

    // Instances are destroyed in creation order. buried_ is cleared directly here rather than
    // waiting for FreeBuried.
    void DestroyAll() {
        DestroyInstance(first_);
        while (!more_.empty()) {
            std::unique_ptr<PluginInstance> gone = std::move(more_.front());
            more_.erase(more_.begin());
            DestroyInstance(*gone);
        }
        buried_.clear();
    }

private:
    // Only the first burial since the last free posts FreeBuried, and that one call frees
    // everything buried before it runs. For example, two destroys in one script turn post one call
    // that frees both.
    void Bury(std::unique_ptr<PluginInstance> gone) {
        buried_.push_back(std::move(gone));
        if (buried_.size() == 1) PostAsyncCall(&Embeddings::FreeBuried, this);
    }
    static void FreeBuried(void* self) { static_cast<Embeddings*>(self)->buried_.clear(); }

    // funcs_ is declared before first_, and members initialize in declaration order, so
    // first_{funcs_} sees a bound reference.
    const NPPluginFuncs& funcs_;
    std::string mimeType_;
    HWND window_;
    PluginInstance first_{funcs_};
    std::vector<std::unique_ptr<PluginInstance>> more_;
    std::vector<std::unique_ptr<PluginInstance>> buried_;
};

void PostAsyncCall(void (*func)(void*), void* data) {
    if (g_loop) g_loop->PostAsyncCall(func, data);
}

// This is the NPN_Evaluate hook. It answers false once the runtime is gone.
bool Evaluate(NPP, NPString* script, NPVariant* result) {
    return g_runtime && g_runtime->Evaluate(*script, result);
}

void QuitLoop() {
    if (g_loop) g_loop->Quit();
}

// Examples: host.exit(4) gives 4, and an uncaught error gives kScriptError. A page still Running
// or Idle when the loop stops falls to default and gives kOk.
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
    // With no type to discover, this gives the configured path and an empty type; otherwise the
    // registry supplies both.
    if (!ChoosePluginFile(options, false, &pluginPath, &mimeType, &error)) {
        Fail(error);
        return exit_code::kHostInput;
    }
    if (GetFileAttributesW(pluginPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Fail("plug-in file not found: " + WideToUtf8(pluginPath));
        return exit_code::kHostInput;
    }
    // The option's type overrides a discovered one. The file's version resource is read only when
    // neither gave a type.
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

    // The deadline is the tick count now plus the limit in milliseconds, so 30 s gives now +
    // 30000. PageEnding compares against it, and the watchdog gets the same limit.
    Page().deadlineTick = GetTickCount64() + static_cast<uint64_t>(options.timeoutSeconds) * 1000u;
    // Whatever ends the page also stops the message loop, through QuitLoop.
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
    // The hooks are in place before NP_Initialize, so the window object, page window and callbacks
    // exist before any plug-in code runs.
    browser::SetPageHooks(hooks);

    NPPluginFuncs funcs{};
    // The table carries its size, which tells the plug-in how many entry slots it may fill.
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
    Embeddings embeddings(funcs, mimeType, loop.window());
    PluginInstance& instance = embeddings.First();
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
            // Both callbacks capture embeddings by reference, and embeddings stays alive through
            // the script run and the loop that can call them.
            runtime.SetDestroyPlugin([&embeddings](NPObject* object) { return embeddings.Destroy(object); });
            runtime.SetEmbedPlugin([&embeddings](std::string* error) { return embeddings.Embed(error); });
            runtime.RunScript(source, WideToUtf8(options.scriptPath));
            // Returns once the loop is quit, for example by onEnd when the page ends.
            loop.Run();
            status = Outcome(options);
        }
    }
    // Instances are destroyed while the runtime and hooks still exist. The module is shut down and
    // unloaded only after all of its instances and the script heap are gone.
    embeddings.DestroyAll();

    runtime.Destroy();
    browser::SetPageHooks(browser::PageHooks());
    g_runtime = nullptr;
    g_loop = nullptr;
    module.Shutdown();
    module.Unload();
    StopWatchdog();
    return status;
}
