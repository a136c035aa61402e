// What a browser reads from a plug-in file before loading it: the version resource's
// MIMEType (in the string block that the translation table names) and the file version.
#pragma once

#include <string>

struct PluginVersionInfo {
    std::string stringBlock;   // e.g. "080404b0"
    std::string mimeType;      // UTF-8
    std::string fileVersion;   // "a.b.c.d" from the fixed part
};

bool ReadPluginVersionInfo(const std::wstring& path, PluginVersionInfo* info, std::string* error);
