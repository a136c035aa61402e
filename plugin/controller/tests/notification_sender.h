// The message center's side of one notification in controller tests: a section holding the
// block, announced to the plug-in's hidden window, and a window that records the
// acknowledgements. Written with the bare Win32 calls, apart from the plug-in's transport.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

constexpr UINT kDataReady = 40344;
constexpr UINT kAcknowledge = 40345;

class NotificationSender {
public:
    NotificationSender() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &NotificationSender::WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ZezoTestNotificationSender";
        RegisterClassW(&windowClass);   // fails harmlessly when already registered
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~NotificationSender() {
        DestroyWindow(window_);
        for (HANDLE section : sections_) CloseHandle(section);
    }

    // Writes the message into a fresh section and posts its number to the target window.
    // Returns the section handle that the acknowledgement must bring back.
    uint32_t Post(HWND target, const std::wstring& message) {
        static int32_t nextNumber = 71000;
        const int32_t number = nextNumber++;
        const std::wstring name = L"WY_IPC_FILEMAPPING_MAPPING_" + std::to_wstring(number);
        const uint32_t length = static_cast<uint32_t>(message.size() * 2);
        HANDLE section =
            CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length + 12, name.c_str());
        if (!section) return 0;
        sections_.push_back(section);
        auto* view = static_cast<uint32_t*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, length + 12));
        if (!view) return 0;
        view[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_));
        view[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section));
        view[2] = length;
        memcpy(view + 3, message.data(), length);
        UnmapViewOfFile(view);
        PostMessageW(target, kDataReady, 39169, number);
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(section));
    }

    std::vector<uint32_t> acknowledged;   // the handle values that came back

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<NotificationSender*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == kAcknowledge) {
            self->acknowledged.push_back(static_cast<uint32_t>(wParam));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
    std::vector<HANDLE> sections_;
};

