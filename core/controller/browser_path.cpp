/*
 * Reads the browser's install path from the registry and builds the message center's command line
 * from it, logging when the path is missing. A value that fills the whole buffer is refused.
 * Without a path, the command line holds only the from switch.
 */
#include "controller/browser_path.h"

#include <windows.h>
#include <shlwapi.h>

#include "controller/actions_constants.h"
#include "controller/bounded_text.h"
#include "base/log.h"

std::optional<std::wstring> ReadBrowserInstallPath() {
    // 520 bytes give 260 wide units, zero-filled before the read.
    wchar_t buffer[kBrowserPathBufferBytes / sizeof(wchar_t)] = {};
    DWORD byteCount = sizeof buffer;
    // The value's type is not examined: whatever it holds is read as text.
    if (SHGetValueW(HKEY_LOCAL_MACHINE, kBrowserAppPathKey, kBrowserAppPathValue, nullptr, buffer,
                    &byteCount) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring path;
    // All 260 units used with no NUL is refused rather than taken as truncated text.
    if (!TextUpToTerminator(buffer, sizeof buffer / sizeof buffer[0], &path)) return std::nullopt;
    return path;
}

std::wstring BuildMessageCenterCommandLine(const std::optional<std::wstring>& browserPath) {
    std::wstring commandLine;
    if (browserPath) {
        // The quote opens before the switch, so the switch and the path form one quoted argument,
        // followed by a space and the from switch.
        commandLine += L'"';
        commandLine += kChromePathSwitch;
        commandLine += *browserPath;
        commandLine += L"\" ";
    }
    commandLine += kFromSwitch;
    return commandLine;
}

std::wstring MessageCenterCommandLine() {
    std::optional<std::wstring> path = ReadBrowserInstallPath();
    if (!path) WriteLog(kBrowserPathCategory, kBrowserPathMissingText);
    return BuildMessageCenterCommandLine(path);
}
