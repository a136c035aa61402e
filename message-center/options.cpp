#include "options.h"

#include <cwchar>

namespace {

// Upper bound for --delay: a larger or non-numeric value leaves delayMs unchanged rather than
// being clamped.
constexpr unsigned long kMaxDelayMs = 60000;

// Exact, case-sensitive match against the options that take a value. ParseOptions handles the
// flags --help, --never-acknowledge and --quit before it asks this.
bool IsValueOption(const std::wstring& name) {
    static const wchar_t* const names[] = {L"--transcript", L"--accounts", L"--lifetime", L"--send",
                                           L"--session-id", L"--url",      L"--frame-id", L"--open-type",
                                           L"--data",       L"--delay",    L"--exit-on"};
    for (const wchar_t* known : names) {
        if (name == known) return true;
    }
    return false;
}

// The name has already passed IsValueOption, so there is no fallback branch: every name reaching
// here matches one of the cases.
void Apply(StandInOptions& options, const std::wstring& name, const std::wstring& value) {
    if (name == L"--transcript") options.transcriptPath = value;
    else if (name == L"--accounts") options.accountsPath = value;
    else if (name == L"--lifetime") {
        wchar_t* end = nullptr;
        // wcstoul reads a leading number and ignores trailing text, so "30s" gives 30. Non-numeric
        // text, "0", and anything above 86400 keep the default of 600.
        unsigned long seconds = std::wcstoul(value.c_str(), &end, 10);
        if (end != value.c_str() && seconds > 0 && seconds <= 86400) options.lifetimeSeconds = seconds;
    } else if (name == L"--send") {
        // Help is never replaced: "--help --send A" stays Help. Quit is not protected this way, so
        // "--quit --send A" ends as Send.
        if (options.command != StandInCommand::Help) options.command = StandInCommand::Send;
        options.name = value;
    } else if (name == L"--session-id") options.sessionId = value;
    else if (name == L"--url") options.url = value;
    else if (name == L"--frame-id") options.frameId = value;
    else if (name == L"--open-type") options.openType = value;
    else if (name == L"--data") options.data = value;
    else if (name == L"--delay") {
        wchar_t* end = nullptr;
        unsigned long ms = std::wcstoul(value.c_str(), &end, 10);
        // Zero passes the check, so "--delay 0" turns a delay given earlier back off.
        if (end != value.c_str() && ms <= kMaxDelayMs) options.faults.delayMs = ms;
    } else if (name == L"--exit-on") options.faults.exitOn = value;
}

}  // namespace

StandInOptions ParseOptions(const std::vector<std::wstring>& arguments) {
    StandInOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (argument == L"--help" || argument == L"-h" || argument == L"/?") {
            options.command = StandInCommand::Help;
            continue;
        }
        if (argument == L"--never-acknowledge") {
            options.faults.neverAcknowledge = true;
            continue;
        }
        if (argument == L"--quit") {
            if (options.command != StandInCommand::Help) options.command = StandInCommand::Quit;
            continue;
        }
        // Only the first '=' splits, so "--data=a=b" stores "a=b" as the data.
        size_t equals = argument.find(L'=');
        if (argument.compare(0, 2, L"--") == 0 && equals != std::wstring::npos &&
            IsValueOption(argument.substr(0, equals))) {
            // "--url=" gives an empty substring, so the option is stored as set but empty rather
            // than left unset.
            Apply(options, argument.substr(0, equals), argument.substr(equals + 1));
        } else if (IsValueOption(argument) && i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like: "--send --quit"
            // sends a notification named "--quit" instead of quitting. A value-taking name that
            // comes last, like the trailing "--accounts" in the tests, is dropped.
            Apply(options, argument, arguments[++i]);
        }
        // Anything else (the notification library's own arguments) is ignored.
    }
    return options;
}

// A raw literal returned as narrow text so it can be printed unchanged; the options it describes
// are the ones ParseOptions accepts.
const char* UsageText() {
    return R"(message-center.exe - a stand-in for the message center, for developing and testing
pages and the zezo_daduz plug-in without the real message center.

Start it (it runs until --quit, or until its lifetime ends):
  message-center.exe [--transcript FILE] [--accounts FILE] [--lifetime SECONDS]

  It owns a hidden top-level window titled {533B1D80-9C69-4B7B-912F-2F3B1155923F}, reads
  every block announced to it, acknowledges it, writes it to the transcript, remembers the
  window named by "Sender"/"Handle" of "RegisterNotify" and "RegisterInterface", and answers
  "Mail_GetAccountList" with "Mail_GetAccountListResult" carrying the accounts.
  Unknown arguments are ignored.

  --transcript FILE   where to write the transcript (default: %TEMP%\zezo-message-center.txt;
                      environment: ZEZO_MC_TRANSCRIPT)
  --accounts FILE     accounts to report, UTF-8, one per line: ID<TAB>Email<TAB>NewCount<TAB>IconIndex
                      ('#' starts a comment line; default: three sample accounts;
                      environment: ZEZO_MC_ACCOUNTS). Read again for every answer.
  --lifetime SECONDS  exit after this long at the latest (default 600; environment: ZEZO_MC_LIFETIME)

  Faults, for testing how the plug-in survives a misbehaving message center:
  --never-acknowledge read and record every block, but never acknowledge one
  --delay MS          wait MS milliseconds (at most 60000) before reading each block
  --exit-on ACTION    on receiving a request named ACTION, record it and end at once
                      without acknowledging it (a message center that dies mid-request)

Send a notification to the registered plug-in window, through the running instance:
  message-center.exe --send NAME [--session-id X] [--url U] [--frame-id N] [--open-type N]
                     [--data TEXT] [--accounts FILE]
  NAME is any action name, e.g. OnMailReceived, Mail_GetAccountListResult, OpenURL,
  AutoLoginWebForm, AutoLoginURL, OnSysRestart, OnSysDBReload, OnMailAccountChanged, SetCookie.
  OnMailReceived and Mail_GetAccountListResult (and any NAME given --accounts) carry the
  account list in "Data"; otherwise --data gives the text of "Data". Every value is escaped.

Stop the running instance:
  message-center.exe --quit

Exit status of --send and --quit: 0 done, 1 no message center runs, 2 no plug-in window
registered, 3 command not understood, 4 sending failed. Serving: 0, or 5 when another
instance already runs.

Transcript: one line per block, UTF-8, six TAB-separated fields:
  kind (received | unreadable | sent), section number, window (sender, or target for sent),
  section size, payload length, text (\\ \t \r \n escaped).
)";
}
