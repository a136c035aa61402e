// The stand-in's command line. Unknown arguments are ignored: the notification library
// starts the message center with arguments of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class StandInCommand { Serve, Send, Quit, Help };

// Faults of a message center that tests need: one that stops acknowledging, one that is
// slow, one that dies while handling a request.
struct StandInFaults {
    bool neverAcknowledge = false;   // --never-acknowledge: blocks are read, never acknowledged
    unsigned delayMs = 0;            // --delay MS: waits this long before reading each block
    std::wstring exitOn;             // --exit-on ACTION: ends at once on that request, unacknowledged
};

struct StandInOptions {
    StandInCommand command = StandInCommand::Serve;
    std::optional<std::wstring> transcriptPath;
    std::optional<std::wstring> accountsPath;
    unsigned lifetimeSeconds = 600;
    StandInFaults faults;
    // For --send.
    std::wstring name;
    std::optional<std::wstring> sessionId, url, frameId, openType, data;
};

// Environment variables that stand in for --transcript, --accounts and --lifetime.
constexpr wchar_t kTranscriptVariable[] = L"ZEZO_MC_TRANSCRIPT";
constexpr wchar_t kAccountsVariable[] = L"ZEZO_MC_ACCOUNTS";
constexpr wchar_t kLifetimeVariable[] = L"ZEZO_MC_LIFETIME";

// Arguments without the program name. Accepts "--option value" and "--option=value".
StandInOptions ParseOptions(const std::vector<std::wstring>& arguments);

// --help text.
const char* UsageText();
