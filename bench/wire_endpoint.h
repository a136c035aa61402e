// One end of the shared-memory wire, written for the benchmark with the bare Win32 calls: a
// window that reads every block announced to it (open, map, copy, unmap, close), acknowledges
// it, and may answer an account-list request with a prepared reply. As the message center it
// carries the message center's title; as the floor it is a window of the benchmark's own
// doing the same work with no XML.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

// A block written into a fresh section: the sender's handle stays open until acknowledged.
struct SentSection {
    HANDLE handle = nullptr;
    uint32_t number = 0;
};
SentSection WriteSection(const std::wstring& text, uint32_t senderWindow);

class WireEndpoint {
public:
    explicit WireEndpoint(const wchar_t* title);
    ~WireEndpoint();
    WireEndpoint(const WireEndpoint&) = delete;
    WireEndpoint& operator=(const WireEndpoint&) = delete;

    HWND window() const { return window_; }

    // Writes text into a section and announces it to target; the section stays open until
    // its acknowledgement comes back here.
    void Send(HWND target, const std::wstring& text);
    // Announces a section written beforehand (so that writing it is not timed).
    void Announce(HWND target, const SentSection& section);

    // An answer sent to a request's sender when the request's text holds replyTrigger.
    std::wstring replyTrigger;
    std::wstring replyText;

    uint64_t blocksRead = 0;
    uint64_t acknowledgements = 0;   // acknowledgements of blocks this end sent
    uint32_t lastPayloadLength = 0;
    const std::vector<wchar_t>& lastText() const { return buffer_; }

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    void Receive(uint32_t number);
    HWND window_ = nullptr;
    std::vector<wchar_t> buffer_;
};

// Pumps this thread's messages until done() holds; false when timeoutMs passed first.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 60000);
