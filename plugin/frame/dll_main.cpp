#include <windows.h>

#include "frame/guard.h"
#include "frame/hidden_window_class.h"
#include "frame/log.h"
#include "frame/log_sink.h"
#include "frame/module.h"
#include "link/shared_section.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    Guarded("DllMain", [&] {
        SetPluginModule(module);
        if (reason == DLL_PROCESS_ATTACH) {
            OpenFieldLog(kFieldLogFolder);
            WriteLog("Msg", "DLL_PROCESS_ATTACH");
        } else if (reason == DLL_PROCESS_DETACH) {
            WriteLog("Msg", "DLL_PROCESS_DETACH");
            // Unloaded while the process goes on: nothing of this module may be left for the
            // process to call or keep (at process exit the system reclaims everything anyway).
            if (!reserved) {
                CloseAllSentSections();
                RemovePostedMessageGuard();
            }
        }
    });
    return TRUE;
}
