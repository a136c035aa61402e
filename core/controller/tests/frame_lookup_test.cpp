// The browser frame is looked up among the foreground thread's top-level windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller/frame_lookup.h"

namespace {

// Registers the class and creates a 50x50 window with style 0, so it starts hidden. A repeated
// registration of the same name fails harmlessly, since every class here uses DefWindowProcW.
// Passing an owner makes the window an owned top-level window.
HWND MakeWindow(const wchar_t* className, DWORD style, HWND owner = nullptr) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, L"test", style, 0, 0, 50, 50, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Windows made on a thread of their own, so that the foreground thread is one we control.
class WindowThread {
public:
    struct WindowSpec {
        const wchar_t* className;
        bool visible;
        bool owned;
    };
    // The first window becomes the foreground window.
    explicit WindowThread(std::vector<WindowSpec> specs) : specs_(std::move(specs)) {
        // Manual-reset event that Run signals once every window exists and the foreground is set.
        // Waiting on it lets tests read `windows` safely.
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &WindowThread::Run, this, 0, &threadId_);
        WaitForSingleObject(ready_, 5000);
    }
    ~WindowThread() {
        // WM_QUIT makes GetMessageW return 0 and end Run's loop, so the windows are destroyed by
        // the thread that created them.
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    std::vector<HWND> windows;

private:
    // Runs on the new thread, so the foreground thread's windows are this hidden owner plus one
    // window per spec.
    static DWORD WINAPI Run(LPVOID param) {
        auto* self = static_cast<WindowThread*>(param);
        HWND owner = MakeWindow(L"ZezoTestOwner", 0);
        for (const WindowSpec& wanted : self->specs_) {
            // Shown without activation, so that only windows[0], set below, takes the foreground.
            HWND window = MakeWindow(wanted.className, 0, wanted.owned ? owner : nullptr);
            if (wanted.visible) ShowWindow(window, SW_SHOWNOACTIVATE);
            self->windows.push_back(window);
        }
        // Foreground is given by the thread that owns the window.
        ShowWindow(self->windows[0], SW_SHOW);
        SetForegroundWindow(self->windows[0]);
        SetEvent(self->ready_);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        for (HWND window : self->windows) DestroyWindow(window);
        DestroyWindow(owner);
        return 0;
    }
    std::vector<WindowSpec> specs_;
    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
};

}  // namespace

// The hidden frame at index 1 is passed over and the visible unowned one at index 2 is returned.
TEST(FrameLookup, VisibleUnownedFrameAfterAHiddenOneIsChosen) {
    WindowThread browser({{L"ZezoTestTab", true, false},
                          {L"Chrome_WidgetWin_1", false, false},
                          {L"Chrome_WidgetWin_1", true, false}});
    ASSERT_EQ(GetForegroundWindow(), browser.windows[0]);
    EXPECT_EQ(FindBrowserFrame(), browser.windows[2]);
}

// Index 1 is owned (and its class name also differs in its last character), so it is skipped.
// Index 2 matches despite being all lower case.
TEST(FrameLookup, OwnedFrameIsSkippedAndCaseIsIgnored) {
    WindowThread browser({{L"ZezoTestTab", true, false},
                          {L"Chrome_WidgetWin_0", true, true},
                          {L"chrome_widgetwin_1", true, false}});
    ASSERT_EQ(GetForegroundWindow(), browser.windows[0]);
    EXPECT_EQ(FindBrowserFrame(), browser.windows[2]);
}

// None of this thread's windows has a frame class, so the foreground window itself is returned.
TEST(FrameLookup, ForegroundOfAnotherProgramWithoutFramesIsTheParent) {
    WindowThread other({{L"ZezoTestEditor", true, false}, {L"ZezoTestPalette", true, false}});
    ASSERT_EQ(GetForegroundWindow(), other.windows[0]);
    EXPECT_EQ(FindBrowserFrame(), other.windows[0]);
}
