// zezo-host.exe: a browser stand-in for the plug-in (see host/README.md).
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "exit_codes.h"
#include "info_report.h"
#include "page_session.h"

// Splits the wide command line with CommandLineToArgvW and drops argv[0]. It then prints usage,
// runs the --info report or runs a page. A parse error prints the message and the usage text to
// stderr and exits with kUsage.
int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::wstring> args;
    for (int i = 1; argv && i < argc; ++i) args.emplace_back(argv[i]);
    if (argv) LocalFree(argv);

    HostOptions options;
    std::string error;
    if (!ParseCommandLine(args, &options, &error)) {
        std::fprintf(stderr, "zezo-host: %s\n%s", error.c_str(), kUsageText);
        return exit_code::kUsage;
    }
    if (options.help) {
        std::fputs(kUsageText, stdout);
        return exit_code::kOk;
    }
    return options.info ? RunInfo(options) : RunPage(options);
}
