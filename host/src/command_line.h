// The host's command line, parsed into options without touching anything else.
#pragma once

#include <string>
#include <vector>

struct HostOptions {
    bool info = false;          // --info: load, report, unload
    bool help = false;
    std::wstring pluginPath;    // empty: zezo_daduz.dll beside the host
    std::string discoverType;   // --type: find the plug-in registered for this MIME type
    std::string mimeType;       // empty: the MIMEType of the plug-in's version resource
    int timeoutSeconds = 30;
    std::wstring scriptPath;    // the page script (run mode)
};

constexpr int kMaxTimeoutSeconds = 24 * 60 * 60;

// args excludes the program name. False with a one-line reason for a wrong command line.
bool ParseCommandLine(const std::vector<std::wstring>& args, HostOptions* options, std::string* error);

extern const char kUsageText[];
