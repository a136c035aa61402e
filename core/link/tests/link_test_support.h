// Test helpers for the link: a real window whose messages go to a test's handler, a bounded
// message pump, a recording notification sink, and hand-made sections.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "link/notify_interfaces.h"
#include "link/shared_block.h"

class TestWindow {
public:
    using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;
    explicit TestWindow(const wchar_t* title = L"link test window");
    ~TestWindow();
    HWND handle() const { return window_; }
    uint32_t value() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)); }
    // Returns true when it handled the message.
    Handler handler;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

// Dispatches this thread's messages until done() holds or about ten seconds have passed.
bool PumpUntil(const std::function<bool()>& done);
// Dispatches whatever is queued now.
void PumpPending();

struct SinkCall {
    HWND window = nullptr;
    std::wstring actionName;
    bool hasRoot = false;
    std::string rootName;
    std::string printed;  // the root element as TinyXML prints it
};

class RecordingSink : public SE_NOTIFY::IUloSeNotifyEvent {
public:
    void OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) override;
    std::vector<SinkCall> calls;
    std::function<void(TiXmlHandle)> inspect;  // runs on the live document
};

// A section made by the test as another process would: sectionSize bytes, the given header
// and raw payload bytes after it. Closed when the object goes.
class HandMadeSection {
public:
    HandMadeSection(uint32_t number, uint32_t sectionSize, const BlockHeader& header, const std::string& payload);
    ~HandMadeSection();
    bool ok() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

// UTF-16LE bytes of a text.
std::string Utf16Bytes(const std::wstring& text);

// Whether a handle value is open in this process.
bool HandleIsOpen(uintptr_t handle);
