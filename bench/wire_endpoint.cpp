/*
 * Carries text between two windows through named shared-memory sections. WriteSection creates a
 * section under a fresh number and fills a three-word header (sender window, section handle value,
 * byte length) followed by the UTF-16 text. Send and Announce post that number to the target
 * window. The target's WindowProc passes it to Receive, which opens the section by name, copies
 * the text out, and posts the handle value back to the sender. The sender's WindowProc closes that
 * handle and counts the acknowledgement. The window's user data points at its endpoint, which is
 * how WindowProc reaches Receive and the counters.
 */
#include "wire_endpoint.h"

#include <cstring>
#include <cwchar>

#include "link/protocol.h"

namespace {

constexpr wchar_t kClassName[] = L"ZezoBenchWireEndpoint";
constexpr int kNameAttempts = 8;

// The number is formatted as a signed 32-bit value, which matches the signed LPARAM that Announce
// posts.
std::wstring SectionName(uint32_t number) {
    wchar_t name[kSectionNameCapacity] = {};
    std::swprintf(name, kSectionNameCapacity, kSectionNameFormat, static_cast<int32_t>(number));
    return name;
}

uint32_t FreshNumber() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.LowPart;
}

}  // namespace

SentSection WriteSection(const std::wstring& text, uint32_t senderWindow) {
    const uint32_t length = static_cast<uint32_t>(text.size() * sizeof(wchar_t));
    SentSection sent;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // Adding attempt gives each retry a different number even when the counter has barely
        // moved.
        uint32_t number = FreshNumber() + attempt;
        HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            length + kBlockHeaderSize, SectionName(number).c_str());
        // On failure the SentSection keeps a null handle, so Announce posts nothing.
        if (!section) return sent;
        // The name belonged to an existing section and CreateFileMappingW opened it, so this
        // handle is closed and the next number is tried rather than writing into that section.
        // After kNameAttempts clashes the result is empty.
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(section);
            continue;
        }
        auto* view = static_cast<uint32_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
        if (!view) {
            CloseHandle(section);
            return sent;
        }
        view[0] = senderWindow;
        // This handle value comes back as the acknowledgement's wParam, and the sender's
        // WindowProc then closes it.
        view[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section));
        view[2] = length;
        std::memcpy(view + 3, text.data(), length);
        // Only the view is released. The handle stays open so the section still exists when the
        // receiver opens it by name.
        UnmapViewOfFile(view);
        sent.handle = section;
        sent.number = number;
        return sent;
    }
    return sent;
}

WireEndpoint::WireEndpoint(const wchar_t* title) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &WireEndpoint::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);   // fails harmlessly when already registered
    window_ = CreateWindowExW(0, kClassName, title, 0, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Until this runs, WindowProc finds no endpoint and hands every message, including the
    // creation messages, to DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WireEndpoint::~WireEndpoint() {
    if (window_) DestroyWindow(window_);
}

void WireEndpoint::Send(HWND target, const std::wstring& text) {
    Announce(target, WriteSection(text, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_))));
}

void WireEndpoint::Announce(HWND target, const SentSection& section) {
    if (!section.handle) return;
    // The number makes the round trip intact: 0x80000001 goes out as a negative int32, and
    // Receive's uint32 cast restores 0x80000001.
    PostMessageW(target, kDataReadyMessage, kDataReadyWParam, static_cast<LPARAM>(static_cast<int32_t>(section.number)));
}

LRESULT CALLBACK WireEndpoint::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<WireEndpoint*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == kDataReadyMessage) {
        self->Receive(static_cast<uint32_t>(lParam));
        return 0;
    }
    if (self && message == kAcknowledgeMessage) {
        if (wParam) CloseHandle(reinterpret_cast<HANDLE>(wParam));
        self->acknowledgements++;
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void WireEndpoint::Receive(uint32_t number) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, SectionName(number).c_str());
    uint32_t header[3] = {};
    if (mapping) {
        if (const auto* view = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0))) {
            std::memcpy(header, view, sizeof header);
            // header[2] counts bytes and each wchar_t here is two bytes, so 10 bytes become 5
            // characters plus the terminator that wcsstr needs.
            buffer_.resize(header[2] / 2 + 1);
            std::memcpy(buffer_.data(), view + kBlockHeaderSize, header[2]);
            buffer_.back() = L'\0';
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
    }
    // The counters move even when opening or mapping failed. The header is then all zero, so the
    // length is 0 and no reply is sent.
    blocksRead++;
    lastPayloadLength = header[2];
    HWND sender = reinterpret_cast<HWND>(static_cast<uintptr_t>(header[0]));
    // The acknowledgement goes out before any reply, so the sender can close its section first.
    PostMessageW(sender, kAcknowledgeMessage, header[1], 0);
    if (!replyTrigger.empty() && header[2] && std::wcsstr(buffer_.data(), replyTrigger.c_str()))
        Send(sender, replyText);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (!done()) {
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
            continue;
        }
        // The unsigned subtraction keeps the elapsed time right even when the tick count wraps.
        DWORD waited = GetTickCount() - start;
        if (waited >= timeoutMs) return false;
        // Sleeps until input arrives or the remaining time runs out; the loop then checks done()
        // and the timeout again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - waited, QS_ALLINPUT);
    }
    return true;
}
