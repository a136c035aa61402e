/*
 * Turns the argument list into HostOptions. Each option either sets a flag or takes the next
 * argument as its value, and the single non-option argument is the page script. After the loop,
 * the cross-option rules are checked unless help was asked for. Options are written only when the
 * whole command line is valid; on failure, error holds one line saying why.
 */
#include "command_line.h"

#include <cwchar>

#include "text_utf8.h"

const char kUsageText[] =
    "usage: zezo-host.exe --info [--plugin PATH | --type TYPE]\n"
    "       zezo-host.exe [--plugin PATH | --type TYPE] [--mime TYPE] [--timeout SECONDS] page.js\n"
    "  --info         load the plug-in as a browser does and report each step\n"
    "  --plugin PATH  the plug-in DLL (default: zezo_daduz.dll beside zezo-host.exe)\n"
    "  --type TYPE    the plug-in registered for this MIME type, found as a browser finds it\n"
    "  --mime TYPE    the MIME type to embed (default: MIMEType of the DLL's version resource)\n"
    "  --timeout S    time limit of the page in seconds (default 30)\n";

namespace {

// At most six digits, so the value stays below a million and cannot overflow int. Leading zeros
// are accepted ("0030" is 30), and the range is 1 to kMaxTimeoutSeconds.
bool ParseSeconds(const std::wstring& text, int* seconds) {
    if (text.empty() || text.size() > 6) return false;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + (c - L'0');
    }
    if (value < 1 || value > kMaxTimeoutSeconds) return false;
    *seconds = value;
    return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::wstring>& args, HostOptions* options, std::string* error) {
    HostOptions parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // Consumes the next argument as the value whatever it looks like, so "--plugin --info"
        // takes "--info" as the path.
        auto value = [&](std::wstring* out) {
            if (i + 1 >= args.size()) {
                *error = WideToUtf8(arg) + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        if (arg == L"--info") {
            parsed.info = true;
        } else if (arg == L"--help" || arg == L"-h" || arg == L"/?") {
            parsed.help = true;
        } else if (arg == L"--plugin") {
            if (!value(&parsed.pluginPath)) return false;
        } else if (arg == L"--type") {
            std::wstring type;
            if (!value(&type)) return false;
            parsed.discoverType = WideToUtf8(type);
            // An empty type would make the "--plugin and --type" rule below see no --type, so it
            // is refused here.
            if (parsed.discoverType.empty()) {
                *error = "--type needs a MIME type";
                return false;
            }
        } else if (arg == L"--mime") {
            std::wstring mime;
            if (!value(&mime)) return false;
            parsed.mimeType = WideToUtf8(mime);
        } else if (arg == L"--timeout") {
            std::wstring seconds;
            if (!value(&seconds)) return false;
            if (!ParseSeconds(seconds, &parsed.timeoutSeconds)) {
                *error = "--timeout needs whole seconds from 1 to " + std::to_string(kMaxTimeoutSeconds);
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == L'-') {
            *error = "unknown option " + WideToUtf8(arg);
            return false;
        } else if (parsed.scriptPath.empty()) {
            parsed.scriptPath = arg;
        } else {
            *error = "more than one page script given";
            return false;
        }
    }
    // With help, none of the combination rules apply, so "--help" alone is a valid command line.
    if (!parsed.help) {
        if (!parsed.discoverType.empty() && !parsed.pluginPath.empty()) {
            *error = "--plugin and --type exclude each other";
            return false;
        }
        if (parsed.info && !parsed.scriptPath.empty()) {
            *error = "--info takes no page script";
            return false;
        }
        if (!parsed.info && parsed.scriptPath.empty()) {
            *error = "no page script given";
            return false;
        }
    }
    *options = parsed;
    return true;
}
