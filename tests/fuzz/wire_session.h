// One process's side of the fuzzing: the built plug-in loaded through its exports with a
// browser stand-in, one instance with a page window and a scriptable object, and a message
// center played by a window of this process. Blocks are posted to the plug-in's hidden
// window as the message center posts them, and everything that comes back is checked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "fake_browser.h"
#include "frame/np_interface.h"
#include "wire_cases.h"

struct BlockOutcome {
    int expectedAcks = 0;        // at least this many acknowledgements
    int maxAcks = 0;             // and at most this many
    int acks = 0;                // acknowledgements carrying the header's handle to its sender
    int strayAcks = 0;           // acknowledgements that match no block
    long handleGrowth = 0;       // handles held after the block minus before it
    int pageCalls = 0;
    int badPageCalls = 0;        // unknown function, wrong argument types, invalid UTF-8
    int requests = 0;            // messages the plug-in sent while handling the block
    int badRequests = 0;         // not well-formed XML
    int nestingDisagreements = 0;
    unsigned milliseconds = 0;   // time taken by the block
    std::string note;            // what went wrong first, for the report

    bool Lost() const { return acks < expectedAcks; }
    bool Duplicated() const { return acks > maxAcks || strayAcks > 0; }
};

class WireSession {
public:
    WireSession();
    ~WireSession();
    WireSession(const WireSession&) = delete;
    WireSession& operator=(const WireSession&) = delete;

    // Loads the plug-in beside this program, makes the instance and has it register with
    // this process's message-center window. False (with the reason) when that fails.
    bool Start(std::string* why);
    BlockOutcome Deliver(const WireCase& c);
    void Stop();

    // Called by the message-center window.
    void OnRequest(LPARAM sectionNumber);
    void OnAcknowledge(HWND window, WPARAM handle);

private:
    struct Request {
        std::wstring text;
        bool wellFormed = true;
        std::string why;
    };

    void PumpUntilQuiet();
    void OnPageCall(const PageCall& call);
    void CheckPageCalls(BlockOutcome& outcome) const;
    void CheckNesting(const WireCase& c, BlockOutcome& outcome) const;
    uint32_t FreshSectionNumber();

    FakeBrowser browser_;
    HMODULE module_ = nullptr;
    NPPluginFuncs funcs_ = {};
    NPP_t npp_ = {};
    bool instanceMade_ = false;
    NPObject* scriptable_ = nullptr;
    HWND pageWindow_ = nullptr;
    HWND centerWindow_ = nullptr;
    HWND hiddenWindow_ = nullptr;
    uint32_t nextSection_ = 0;

    // What one block brought back.
    std::vector<Request> requests_;
    std::vector<std::pair<HWND, WPARAM>> acknowledgements_;
    bool pageAnswers_ = false;
};
