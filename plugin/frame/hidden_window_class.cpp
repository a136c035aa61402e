#include "frame/hidden_window_class.h"

#include "controller/hidden_window.h"
#include "frame/plugin_identity.h"

namespace {

// One window class for all instances. It is registered under the executable's module but
// its procedure lives in this DLL, so it is unregistered when the last hidden window goes:
// a class left behind after the browser unloads the plug-in would point into freed code
// and block the next registration.
ATOM g_class = 0;
int g_liveWindows = 0;
HHOOK g_postedMessageGuard = nullptr;

// The window's extra bytes that hold its owner beside the property.
constexpr int kOwnerSlot = 0;

HINSTANCE ClassModule() { return GetModuleHandleW(nullptr); }

// Posted messages that would end a hidden window or the thread's message loop: only the
// window's own destruction may do that, and it sends them, never posts them.
bool EndsWindowOrLoop(UINT message) {
    return message == WM_QUIT || message == WM_DESTROY || message == WM_NCDESTROY;
}

// Sees every posted message as the thread takes it from its queue, before the loop does.
LRESULT CALLBACK GuardPostedMessages(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && lParam) {
        MSG* message = reinterpret_cast<MSG*>(lParam);
        if (EndsWindowOrLoop(message->message) && message->hwnd && IsHiddenWindow(message->hwnd))
            message->message = WM_NULL;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

ATOM RegisterHiddenWindowClass() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = HiddenWindowProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);
    windowClass.hInstance = ClassModule();
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kHiddenWindowClass;
    return RegisterClassExW(&windowClass);
}

// Once no hidden window is left, nothing of this module stays registered.
void ReleaseClassIfUnused() {
    if (g_liveWindows > 0) return;
    RemovePostedMessageGuard();
    if (g_class) UnregisterClassW(MAKEINTATOM(g_class), ClassModule());
    g_class = 0;
}

}  // namespace

void RemovePostedMessageGuard() {
    if (g_postedMessageGuard) UnhookWindowsHookEx(g_postedMessageGuard);
    g_postedMessageGuard = nullptr;
}

bool IsHiddenWindow(HWND window) {
    return g_class && IsWindow(window) && GetClassLongW(window, GCW_ATOM) == g_class;
}

HWND CreateHiddenWindow(void* owner) {
    if (!g_class) g_class = RegisterHiddenWindowClass();
    if (!g_class) return nullptr;
    HWND window = CreateWindowExW(0, MAKEINTATOM(g_class), kHiddenWindowTitle, 0, 0, 0, 100, 100, nullptr,
                                  nullptr, ClassModule(), nullptr);
    if (window && !SetPropW(window, kInstanceProperty, owner)) {
        // A window that cannot name its instance would never receive anything.
        DestroyWindow(window);
        window = nullptr;
    }
    if (!window) {
        ReleaseClassIfUnused();
        return nullptr;
    }
    SetWindowLongPtrW(window, kOwnerSlot, reinterpret_cast<LONG_PTR>(owner));
    ++g_liveWindows;
    if (!g_postedMessageGuard)
        g_postedMessageGuard = SetWindowsHookExW(WH_GETMESSAGE, GuardPostedMessages, nullptr, GetCurrentThreadId());
    return window;
}

void DestroyOwnedHiddenWindow(HWND window, void* owner) {
    if (window && IsHiddenWindow(window) && GetPropW(window, kInstanceProperty) == owner)
        DestroyWindow(window);
    ReleaseClassIfUnused();
}

void* HiddenWindowOwner(HWND window) {
    // Extra bytes of a window of any other class (or of a handle reused by one) hold no owner.
    if (!g_class || static_cast<ATOM>(GetClassWord(window, GCW_ATOM)) != g_class) return nullptr;
    return reinterpret_cast<void*>(GetWindowLongPtrW(window, kOwnerSlot));
}

void ForgetHiddenWindow(HWND window) {
    if (IsHiddenWindow(window)) SetWindowLongPtrW(window, kOwnerSlot, 0);
    if (!RemovePropW(window, kInstanceProperty)) return;   // not counted, or already forgotten
    if (g_liveWindows > 0) --g_liveWindows;
}
