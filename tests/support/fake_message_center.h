// An in-process message center for tests: a window titled as the message center that reads
// every block announced to it, records the message text, and acknowledges it the way the
// real one does. It is written independently of the plug-in's transport, so it checks the
// wire rather than restating it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

struct ReceivedBlock {
    std::wstring text;        // the payload as UTF-16
    uint32_t senderWindow = 0;
    uint32_t senderHandle = 0;
    uint32_t payloadLength = 0;
    SIZE_T sectionSize = 0;   // as the view reports it (page-rounded by the system)
    int32_t sectionNumber = 0;
};

class FakeMessageCenter {
public:
    FakeMessageCenter();            // creates the titled window
    ~FakeMessageCenter();           // destroys it

    HWND window() const { return window_; }
    // Pumps this thread's messages until at least count blocks arrived or timeoutMs passed.
    bool WaitForBlocks(size_t count, DWORD timeoutMs = 2000);
    // Pumps whatever is queued now.
    static void PumpPending();
    // The "Name" attribute of the "Action" element of each received text, in order.
    std::vector<std::wstring> ActionNames() const;

    // Writes text into a fresh section, as the message center does, and announces it to
    // target. The section stays open until target acknowledges it. False when nothing was sent.
    bool Send(HWND target, const std::wstring& text);
    // Sections sent and not acknowledged yet.
    size_t UnacknowledgedCount() const { return sent_.size(); }
    // The section number of the last block sent.
    int32_t LastSentNumber() const { return lastSentNumber_; }

    std::vector<ReceivedBlock> blocks;
    bool acknowledge = true;        // post 40345 back after reading
    std::vector<uint32_t> acknowledged;   // handles that came back with 40345, in order

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void Receive(LPARAM sectionNumber);
    void Acknowledged(WPARAM handle);
    HWND window_ = nullptr;
    std::vector<HANDLE> sent_;
    int32_t lastSentNumber_ = 0;
};

// The value of attribute `name` in the first element `element` of an envelope text (a plain
// text search, enough for the envelopes the plug-in composes); empty when absent.
std::wstring EnvelopeAttribute(const std::wstring& text, const std::wstring& element,
                               const std::wstring& name);
