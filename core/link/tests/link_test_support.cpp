/*
 * Supplies the Win32 plumbing the link tests share: a window whose procedure forwards messages to
 * a per-object handler, pumps that dispatch this thread's queue with or without a deadline, a sink
 * that copies each notification it gets, and a writer of named sections in the block layout.
 * Windows made here get only what this thread dispatches, so tests post or send to them and then
 * call PumpUntil or PumpPending.
 */
#include "link_test_support.h"

#include <cstring>

namespace {
constexpr wchar_t kTestWindowClass[] = L"ZezoLinkTestWindow";
}

TestWindow::TestWindow(const wchar_t* title) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTestWindowClass;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kTestWindowClass, title, WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                              windowClass.hInstance, this);
    // Messages sent during CreateWindowExW, such as WM_NCCREATE and WM_CREATE, arrive before this
    // pointer is stored, so Proc hands them to DefWindowProcW; the this passed as creation
    // parameter is not read by Proc.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TestWindow::~TestWindow() {
    // Clearing the pointer first keeps the messages DestroyWindow sends from reaching the handler
    // of an object being destroyed.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK TestWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->handler && self->handler(message, wParam, lParam)) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

bool PumpUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // Unsigned subtraction keeps the ten-second check right when the tick count wraps.
        if (GetTickCount() - start > 10000) return false;
        // Sleeps up to 50 ms or until new input arrives, so the loop neither spins nor waits long
        // after done() holds.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpPending();
    }
    return true;
}

void PumpPending() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void RecordingSink::OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) {
    SinkCall call;
    call.window = window;
    call.actionName = actionName;
    if (TiXmlElement* element = root.ToElement()) {
        call.hasRoot = true;
        call.rootName = element->Value();
        TiXmlPrinter printer;
        element->Accept(&printer);
        call.printed = printer.Str();
    }
    if (inspect) inspect(root);
    calls.push_back(call);
}

HandMadeSection::HandMadeSection(uint32_t number, uint32_t sectionSize, const BlockHeader& header,
                                 const std::string& payload) {
    std::wstring name = FormatSectionName(number);
    handle_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sectionSize, name.c_str());
    if (!handle_) return;
    auto* view = static_cast<unsigned char*>(MapViewOfFile(handle_, FILE_MAP_WRITE, 0, 0, sectionSize));
    if (!view) {
        CloseHandle(handle_);
        handle_ = nullptr;
        return;
    }
    // The header goes in with a zero length so WriteBlock copies no payload; the real length is
    // then written at byte 8 by itself, which lets a test announce a length the section does not
    // hold, such as 5000 bytes in a 62-byte section.
    BlockHeader headerOnly = header;
    headerOnly.payloadLength = 0;
    WriteBlock(view, headerOnly, nullptr);
    std::memcpy(view + 8, &header.payloadLength, 4);
    // The payload is cut to what follows the 12-byte header: a 62-byte section takes at most 50
    // bytes.
    size_t room = sectionSize > 12 ? sectionSize - 12 : 0;
    std::memcpy(view + 12, payload.data(), payload.size() < room ? payload.size() : room);
    UnmapViewOfFile(view);
}

HandMadeSection::~HandMadeSection() {
    if (handle_) CloseHandle(handle_);
}

std::string Utf16Bytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

bool HandleIsOpen(uintptr_t handle) {
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags) != 0;
}
