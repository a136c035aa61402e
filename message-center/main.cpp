// message-center.exe: a stand-in for the message center (see --help).
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

#include "control.h"
#include "frame/text_conversion.h"
#include "link/transport.h"
#include "options.h"
#include "stand_in.h"

namespace {

// Index 0 is the program path, so only the arguments after it are kept.
std::vector<std::wstring> Arguments() {
    std::vector<std::wstring> arguments;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; list && i < count; ++i) arguments.push_back(list[i]);
    if (list) LocalFree(list);
    return arguments;
}

// 32768 characters is the largest value an environment variable can hold. A missing or empty
// variable, or one that does not fit, gives no value.
std::optional<std::wstring> Environment(const wchar_t* name) {
    wchar_t buffer[32768];
    DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    if (length == 0 || length >= 32768) return std::nullopt;
    return std::wstring(buffer, length);
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t buffer[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
    // If resolution fails or the result does not fit, the path is returned as given.
    return length && length < MAX_PATH * 4 ? std::wstring(buffer, length) : path;
}

std::wstring DefaultTranscriptPath() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // The temp path ends with a separator, so the file name is appended directly. If no temp
    // folder is found, the bare file name is later resolved against the working folder.
    std::wstring folder = length && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
    return folder + L"zezo-message-center.txt";
}

// --send and --quit: hand the command to the running instance.
int RunControl(std::vector<std::wstring> arguments) {
    // The empty name searches for any message-center window.
    HWND standIn = FindMessageCenterWindow(std::wstring());
    if (!standIn) {
        std::fprintf(stderr, "message-center: no message center is running\n");
        return kExitNotRunning;
    }
    // The running instance has its own working folder.
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == L"--accounts") arguments[i + 1] = FullPath(arguments[i + 1]);
    }
    int status = SendControl(standIn, arguments);
    // Indexed by exit status, with 0 meaning success; any status above 4 uses the last text.
    static const char* const texts[] = {"done", "no message center is running", "no plug-in window is registered",
                                        "command not understood", "sending failed"};
    if (status != kExitOk) std::fprintf(stderr, "message-center: %s\n", texts[status <= 4 ? status : 4]);
    return status;
}

}  // namespace

int main() {
    std::vector<std::wstring> arguments = Arguments();
    StandInOptions options = ParseOptions(arguments);
    switch (options.command) {
    case StandInCommand::Help:
        std::fputs(UsageText(), stdout);
        return kExitOk;
    case StandInCommand::Send:
    case StandInCommand::Quit:
        return RunControl(arguments);
    case StandInCommand::Serve:
        break;
    }

    // Only one serving instance may run, since control commands go to the first window found.
    if (FindMessageCenterWindow(std::wstring())) {
        std::fprintf(stderr, "message-center: another message center is already running\n");
        return kExitAlreadyRunning;
    }
    if (!options.transcriptPath) options.transcriptPath = Environment(kTranscriptVariable);
    if (!options.accountsPath) options.accountsPath = Environment(kAccountsVariable);
    // The environment sets the lifetime only when no argument starts with --lifetime, which also
    // covers a "--lifetime=..." form. Its value is parsed by the same option parser.
    if (auto lifetime = Environment(kLifetimeVariable)) {
        bool given = false;
        for (const std::wstring& argument : arguments) given = given || argument.rfind(L"--lifetime", 0) == 0;
        if (!given) options.lifetimeSeconds = ParseOptions({L"--lifetime", *lifetime}).lifetimeSeconds;
    }
    // Order of precedence: command-line argument, then environment variable, then the temp folder.
    std::wstring transcript = FullPath(options.transcriptPath.value_or(DefaultTranscriptPath()));
    std::optional<std::wstring> accounts;
    if (options.accountsPath) accounts = FullPath(*options.accountsPath);

    MessageCenterStandIn standIn(transcript, accounts);
    standIn.SetFaults(options.faults);
    if (!standIn.Create(options.lifetimeSeconds)) {
        std::fprintf(stderr, "message-center: cannot create the message-center window\n");
        return 1;
    }
    std::printf("message-center: running (window %lu, lifetime %u s)\nmessage-center: transcript %s\n",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(standIn.window())), options.lifetimeSeconds,
                WideToUtf8(transcript).c_str());
    if (accounts) std::printf("message-center: accounts %s\n", WideToUtf8(*accounts).c_str());
    std::fflush(stdout);

    MSG message;
    // Runs until WM_QUIT, where GetMessageW returns 0, or until it fails with -1.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return kExitOk;
}
