/*
 * Plays the message center with a window of this process: blocks posted to it are read from a
 * named file mapping, recorded and, when acknowledge is set, acknowledged to their sender; Send
 * writes a block into a new named mapping and posts its number. Each block is a 12-byte header of
 * sender window, section handle and payload byte length, then UTF-16 text. Sent sections stay open
 * until acknowledged or until the center is destroyed.
 */
#include "fake_message_center.h"

#include <algorithm>
#include <cstring>

#include "allocation_faults.h"

namespace {
const wchar_t kClassName[] = L"ZezoTestMessageCenter";
const wchar_t kTitle[] = L"{533B1D80-9C69-4B7B-912F-2F3B1155923F}";
const UINT kDataReady = 40344;
const UINT kAcknowledge = 40345;
}  // namespace

FakeMessageCenter::FakeMessageCenter() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &FakeMessageCenter::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);   // fails harmlessly when already registered
    window_ = CreateWindowExW(0, kClassName, kTitle, 0, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    // Set after creation, so messages sent during CreateWindowExW find no object and go to
    // DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

FakeMessageCenter::~FakeMessageCenter() {
    if (window_) DestroyWindow(window_);
    for (HANDLE section : sent_) CloseHandle(section);
}

LRESULT CALLBACK FakeMessageCenter::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    allocation_faults::Suspend otherProcess;   // this window stands for another process
    auto* self = reinterpret_cast<FakeMessageCenter*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == kDataReady) {
        self->Receive(lParam);
        return 0;
    }
    if (self && message == kAcknowledge) {
        self->Acknowledged(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void FakeMessageCenter::Receive(LPARAM lParam) {
    wchar_t name[64];
    // The mapping's name is built from the section number carried in lParam, the same way Send
    // names its sections.
    wsprintfW(name, L"WY_IPC_FILEMAPPING_MAPPING_%d", static_cast<int>(lParam));
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    if (!mapping) return;
    const uint8_t* view = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ReceivedBlock block;
    block.sectionNumber = static_cast<int32_t>(lParam);
    if (view) {
        MEMORY_BASIC_INFORMATION info = {};
        VirtualQuery(view, &info, sizeof info);
        // RegionSize is whole pages, so a 22-byte section reports its full page size, not 22.
        block.sectionSize = info.RegionSize;
        std::memcpy(&block.senderWindow, view, 4);
        std::memcpy(&block.senderHandle, view + 4, 4);
        std::memcpy(&block.payloadLength, view + 8, 4);
        // Text is read only when header and payload fit the mapped region; a payload of 10 bytes
        // gives 5 characters.
        if (block.payloadLength + 12 <= info.RegionSize)
            block.text.assign(reinterpret_cast<const wchar_t*>(view + 12), block.payloadLength / 2);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    blocks.push_back(block);
    // The sender's own handle goes back to the window named in its header, both read from the
    // section.
    if (acknowledge)
        PostMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(block.senderWindow)), kAcknowledge,
                     block.senderHandle, 0);
}

bool FakeMessageCenter::Send(HWND target, const std::wstring& text) {
    allocation_faults::Suspend otherProcess;
    static int32_t nextNumber = 0x5A5A0000;
    const int32_t number = nextNumber++;
    wchar_t name[64];
    wsprintfW(name, L"WY_IPC_FILEMAPPING_MAPPING_%d", static_cast<int>(number));
    const uint32_t length = static_cast<uint32_t>(text.size() * sizeof(wchar_t));
    // Sized for header plus text: a five-character text takes 10 bytes and a 22-byte section.
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length + 12, name);
    if (!section) return false;
    auto* view = static_cast<uint8_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, length + 12));
    if (!view) {
        CloseHandle(section);
        return false;
    }
    // Same layout Receive reads; the section handle written here is the one an acknowledgement
    // must return for Acknowledged to close it.
    const uint32_t header[3] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section)), length};
    std::memcpy(view, header, sizeof header);
    std::memcpy(view + 12, text.data(), length);
    UnmapViewOfFile(view);
    // On success the handle is kept, since closing the last handle would destroy the named mapping
    // before the target can open it.
    if (!PostMessageW(target, kDataReady, 39169, number)) {
        CloseHandle(section);
        return false;
    }
    sent_.push_back(section);
    lastSentNumber_ = number;
    return true;
}

void FakeMessageCenter::Acknowledged(WPARAM handle) {
    acknowledged.push_back(static_cast<uint32_t>(handle));
    auto found = std::find(sent_.begin(), sent_.end(), reinterpret_cast<HANDLE>(handle));
    if (found == sent_.end()) return;   // not one of ours, or acknowledged twice
    CloseHandle(*found);
    sent_.erase(found);
}

void FakeMessageCenter::PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool FakeMessageCenter::WaitForBlocks(size_t count, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        PumpPending();
        if (blocks.size() >= count) return true;
        // Unsigned subtraction keeps the elapsed time right across a GetTickCount wraparound.
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

std::vector<std::wstring> FakeMessageCenter::ActionNames() const {
    std::vector<std::wstring> names;
    // Blocks without an Action element contribute an empty name, keeping names aligned with
    // blocks.
    for (const auto& block : blocks) names.push_back(EnvelopeAttribute(block.text, L"Action", L"Name"));
    return names;
}

std::wstring EnvelopeAttribute(const std::wstring& text, const std::wstring& element,
                               const std::wstring& name) {
    // The trailing space means only a tag with attributes matches, and not a longer element name
    // that starts the same.
    size_t start = text.find(L"<" + element + L" ");
    if (start == std::wstring::npos) return std::wstring();
    size_t end = text.find(L">", start);
    std::wstring tag = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    // Single quotes are tried before double; for <Action Name='Go'>, element Action and name Name
    // give Go.
    for (wchar_t quote : {L'\'', L'"'}) {
        std::wstring key = L" " + name + L"=" + quote;
        size_t at = tag.find(key);
        if (at == std::wstring::npos) continue;
        size_t valueStart = at + key.size();
        size_t valueEnd = tag.find(quote, valueStart);
        if (valueEnd != std::wstring::npos) return tag.substr(valueStart, valueEnd - valueStart);
    }
    return std::wstring();
}
