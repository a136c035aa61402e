#include "controller/library_path.h"

#include <cwchar>

#include <windows.h>
#include <shlwapi.h>

#include "controller/actions_constants.h"
#include "controller/bounded_text.h"
#include "base/module.h"

bool NotifyLibraryPath(std::wstring* path) {
    wchar_t buffer[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(PluginModule(), buffer, MAX_PATH);
    // A path that fills the buffer was cut short (and may lack its terminator).
    if (length == 0 || length >= MAX_PATH) return false;
    if (!std::wmemchr(buffer, L'\0', MAX_PATH)) return false;
    if (!PathRemoveFileSpecW(buffer) || !PathAppendW(buffer, kNotifyLibraryFile)) return false;
    return TextUpToTerminator(buffer, MAX_PATH, path);
}
