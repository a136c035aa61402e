#include <windows.h>

#include "frame/log.h"
#include "frame/log_sink.h"
#include "frame/module.h"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    SetPluginModule(module);
    if (reason == DLL_PROCESS_ATTACH) {
        OpenFieldLog(kFieldLogFolder);
        WriteLog("Msg", "DLL_PROCESS_ATTACH");
    } else if (reason == DLL_PROCESS_DETACH) {
        WriteLog("Msg", "DLL_PROCESS_DETACH");
    }
    return TRUE;
}
