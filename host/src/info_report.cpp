/*
 * Runs the --info report. It picks the plug-in file, prints its version resource and loads it. It
 * then walks NP_GetEntryPoints, NP_Initialize, the no-instance name and description queries, one
 * NPP_New with its window and scriptable object, NPP_Destroy and NP_Shutdown, printing each
 * NPError. Most failures are recorded in ok and the walk goes on. A missing file, a failed load, a
 * failed NP_Initialize or a failed window ends the walk early with kHostInput.
 */
#include "info_report.h"

#include <windows.h>

#include <cstdio>

#include "browser_table.h"
#include "event_loop.h"
#include "exit_codes.h"
#include "plugin_discovery.h"
#include "plugin_instance.h"
#include "plugin_module.h"
#include "text_utf8.h"
#include "version_info.h"

namespace {

// Prints the step name padded to 56 columns, then the error's description. It is true only for
// NPERR_NO_ERROR, so callers chain Step(...) && ok to keep any earlier failure.
bool Step(const char* what, NPError result) {
    std::printf("%-56s %s\n", what, DescribeNPError(result).c_str());
    return result == NPERR_NO_ERROR;
}

const char* OrNone(const char* text) { return text ? text : "(none)"; }

}  // namespace

int RunInfo(const HostOptions& options) {
    std::wstring path;
    std::string foundType;
    std::string error;
    if (!ChoosePluginFile(options, true, &path, &foundType, &error)) {
        std::fprintf(stderr, "zezo-host: %s\n", error.c_str());
        return exit_code::kHostInput;
    }
    std::printf("Plug-in file:    %s\n", WideToUtf8(path).c_str());
    // Stdout is flushed before each stage that runs plug-in code, so the lines already printed are
    // written out even if that code takes the process down.
    std::fflush(stdout);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "zezo-host: plug-in file not found: %s\n", WideToUtf8(path).c_str());
        return exit_code::kHostInput;
    }

    PluginVersionInfo info;
    bool haveInfo = ReadPluginVersionInfo(path, &info, &error);
    if (haveInfo) {
        std::printf("String block:    %s\n", info.stringBlock.c_str());
        std::printf("MIME type:       %s\n", info.mimeType.c_str());
        std::printf("File version:    %s\n", info.fileVersion.c_str());
    } else {
        std::printf("Version resource: %s\n", error.c_str());
    }
    // An explicit MIME option wins, then the type found while choosing the file, then the one from
    // the version resource.
    std::string mimeType = !options.mimeType.empty() ? options.mimeType
                           : !foundType.empty()       ? foundType
                                                      : info.mimeType;
    std::fflush(stdout);

    PluginModule module;
    if (!module.Load(path, &error)) {
        std::fprintf(stderr, "zezo-host: %s\n", error.c_str());
        return exit_code::kHostInput;
    }
    std::printf("NP_GetMIMEDescription:  %s\n", OrNone(module.MimeDescription()));

    bool ok = true;
    NPPluginFuncs funcs{};
    funcs.size = sizeof(funcs);
    ok = Step("NP_GetEntryPoints", module.GetEntryPoints(&funcs)) && ok;
    // The version is printed even when NP_GetEntryPoints failed, showing whatever was left in the
    // zero-initialised table.
    std::printf("  plug-in table version %u\n", static_cast<unsigned>(funcs.version));
    // Without a successful NP_Initialize the report stops here, skipping the instance, NP_Shutdown
    // and Unload.
    if (!Step("NP_Initialize", module.Initialize(browser::Table()))) {
        std::fflush(stdout);
        return exit_code::kHostInput;
    }

    if (funcs.getvalue) {
        const char* name = nullptr;
        const char* description = nullptr;
        ok = Step("NPP_GetValue(no instance, NPPVpluginNameString)",
                  funcs.getvalue(nullptr, NPPVpluginNameString, &name)) && ok;
        std::printf("  name: %s\n", OrNone(name));
        ok = Step("NPP_GetValue(no instance, NPPVpluginDescriptionString)",
                  funcs.getvalue(nullptr, NPPVpluginDescriptionString, &description)) && ok;
        std::printf("  description: %s\n", OrNone(description));
    }

    EventLoop loop;  // only for its window: nothing runs here
    if (!loop.Create(&error)) {
        std::fprintf(stderr, "zezo-host: %s\n", error.c_str());
        return exit_code::kHostInput;
    }
    PluginInstance instance(funcs);
    std::string newStep = "NPP_New(" + mimeType + ", NP_EMBED)";
    if (Step(newStep.c_str(), instance.New(mimeType))) {
        ok = Step("NPP_SetWindow", instance.SetWindow(loop.window())) && ok;
        NPObject* scriptable = nullptr;
        ok = Step("NPP_GetValue(NPPVpluginScriptableNPObject)", instance.GetScriptableObject(&scriptable)) && ok;
        if (scriptable) {
            std::printf("  scriptable object: class version %u, %u reference(s)\n",
                        static_cast<unsigned>(scriptable->_class ? scriptable->_class->structVersion : 0),
                        static_cast<unsigned>(scriptable->referenceCount));
        }
        ok = Step("NPP_Destroy", instance.Destroy()) && ok;
        // Objects belonging to this instance are invalidated after NPP_Destroy and before the host
        // drops its reference to the scriptable object.
        browser::InvalidateObjectsOf(instance.npp());
        if (scriptable) browser::Table()->releaseobject(scriptable);
    } else {
        ok = false;
    }
    ok = Step("NP_Shutdown", module.Shutdown()) && ok;
    module.Unload();
    std::printf("Result: %s\n", ok ? "every step succeeded" : "some steps failed");
    std::fflush(stdout);
    return ok ? exit_code::kOk : exit_code::kHostInput;
}
