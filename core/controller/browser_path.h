// The message center's command line, which carries the browser's install path when the
// registry knows it.
#pragma once

#include <optional>
#include <string>

// "Path" of the browser's App Paths key under HKEY_LOCAL_MACHINE; nothing when the value is
// missing, unreadable, or fills the whole buffer without a terminator.
std::optional<std::wstring> ReadBrowserInstallPath();

// "\"-ChromePath:<path>\" -From:DadUdavoz" with a path, "-From:DadUdavoz" without.
std::wstring BuildMessageCenterCommandLine(const std::optional<std::wstring>& browserPath);

// Reads the path (logging when it is not there) and builds the command line.
std::wstring MessageCenterCommandLine();
