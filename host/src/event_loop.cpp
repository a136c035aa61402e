/*
 * Runs the page's message loop on a hidden window, which every timer and posted call targets. Page
 * timers are kept in timers_ as id to due tick, and a single system timer is armed for the
 * earliest due one. A time-limit timer and an idle timer end the page, the idle one only when no
 * page timer is left. Async calls travel as heap records in posted messages and are freed when
 * handled or when the loop is destroyed. Create must succeed before the timers or Run are used.
 */
#include "event_loop.h"

#include <algorithm>
#include <vector>

#include "exit_codes.h"
#include "page_state.h"

namespace {

const wchar_t kWindowClass[] = L"ZezoHostPageWindow";
const wchar_t kWindowTitle[] = L"zezo-host page";
// System timer ids on the page window: one shared by all page timers, one for the time limit, one
// for idle.
constexpr UINT_PTR kPageTimers = 1;
constexpr UINT_PTR kTimeLimit = 2;
constexpr UINT_PTR kIdle = 3;
constexpr UINT kAsyncCallMessage = WM_APP + 1;

struct AsyncCall {
    void (*func)(void*);
    void* data;
};

// Clamped between USER_TIMER_MINIMUM and 0x7FFFFFFF ms. A tick already passed fires at the
// minimum, and one 5 ms away waits the larger of 5 ms and that minimum.
UINT DelayUntil(uint64_t tick) {
    uint64_t now = GetTickCount64();
    if (tick <= now) return USER_TIMER_MINIMUM;
    return static_cast<UINT>(std::min<uint64_t>(std::max<uint64_t>(tick - now, USER_TIMER_MINIMUM), 0x7FFFFFFF));
}

}  // namespace

bool EventLoop::Create(std::string* error) {
    HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &EventLoop::WindowProc;
    wc.hInstance = module;
    wc.lpszClassName = kWindowClass;
    // An existing class is accepted, so a later EventLoop can register it again without failing.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        *error = "cannot register the page window class (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // This is passed as the creation parameter, which WindowProc stores at WM_NCCREATE to route
    // messages to Handle.
    window_ = CreateWindowExW(0, kWindowClass, kWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                              nullptr, module, this);
    if (!window_) {
        *error = "cannot create the page window (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

EventLoop::~EventLoop() {
    if (window_) DestroyWindow(window_);
    // Calls the plug-in asked for but never got: their data stays the plug-in's; only ours goes.
    MSG msg;
    // Async-call messages still queued are removed, and their records freed, without running them.
    while (PeekMessageW(&msg, nullptr, kAsyncCallMessage, kAsyncCallMessage, PM_REMOVE))
        delete reinterpret_cast<AsyncCall*>(msg.lParam);
}

// Ids come from an increasing counter, which RunDueTimers relies on to tell timers made during its
// run.
uint32_t EventLoop::AddTimer(uint32_t delayMs) {
    uint32_t id = nextId_++;
    timers_[id] = GetTickCount64() + delayMs;
    ArmTimers();
    return id;
}

void EventLoop::CancelTimer(uint32_t id) {
    timers_.erase(id);
    ArmTimers();
}

void EventLoop::PostAsyncCall(void (*func)(void*), void* data) {
    auto* call = new AsyncCall{func, data};
    // When posting fails, the record is freed and the call is dropped.
    if (!PostMessageW(window_, kAsyncCallMessage, 0, reinterpret_cast<LPARAM>(call))) delete call;
}

void EventLoop::Quit() {
    if (quit_) return;
    quit_ = true;
    // The quit flag makes a second call do nothing, so only one WM_QUIT is posted.
    PostQuitMessage(0);
}

void EventLoop::Run() {
    if (PageEnding()) return;
    SetTimer(window_, kTimeLimit, DelayUntil(Page().deadlineTick), nullptr);
    ArmTimers();
    ArmIdle();
    MSG msg;
    while (!quit_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (quit_ || PageEnding()) break;
        // Any message except the idle timer itself re-arms it, and SetTimer restarts the
        // countdown, so idle fires only after kIdleMs with no other message.
        if (!(msg.hwnd == window_ && msg.message == WM_TIMER && msg.wParam == kIdle)) ArmIdle();
    }
    KillTimer(window_, kTimeLimit);
    KillTimer(window_, kIdle);
    KillTimer(window_, kPageTimers);
}

LRESULT CALLBACK EventLoop::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<EventLoop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before WM_NCCREATE, or for another window, get the default handling.
    if (self && self->window_ == hwnd) return self->Handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT EventLoop::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kAsyncCallMessage) {
        auto* call = reinterpret_cast<AsyncCall*>(lParam);
        // The record is freed before the call, so it is gone even if the call ends the page. A
        // call arriving after the page began ending is dropped.
        AsyncCall copy = *call;
        delete call;
        if (!PageEnding()) copy.func(copy.data);
        return 0;
    }
    if (message == WM_TIMER) {
        switch (wParam) {
        case kPageTimers: RunDueTimers(); return 0;
        case kTimeLimit: EndPage(PageEnd::TimeLimit, exit_code::kTimeLimit); return 0;
        case kIdle:
            // Pending page timers keep the page alive; the idle tick then does nothing.
            if (timers_.empty()) EndPage(PageEnd::Idle, exit_code::kOk);
            return 0;
        default: break;
        }
    }
    if (message == WM_CLOSE) return 0;  // the page window lives as long as the page
    return DefWindowProcW(window_, message, wParam, lParam);
}

void EventLoop::RunDueTimers() {
    KillTimer(window_, kPageTimers);
    // Only the timers due now and made before now: a callback that schedules a 0 ms timer
    // lets the message loop run before that timer fires, as in a browser.
    uint64_t now = GetTickCount64();
    // Timers added by callbacks in this run have ids of at least firstNew and wait for a later
    // run.
    uint32_t firstNew = nextId_;
    for (;;) {
        if (PageEnding()) return;
        auto next = timers_.end();
        // The earliest due timer is picked each time, so callbacks run in due order.
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->first < firstNew && it->second <= now && (next == timers_.end() || it->second < next->second))
                next = it;
        if (next == timers_.end()) break;
        uint32_t id = next->first;
        // Erased before its callback, so the callback may add or cancel timers, including its own
        // id, without touching a stale entry.
        timers_.erase(next);
        if (onTimer_) onTimer_(id);
    }
    ArmTimers();
}

void EventLoop::ArmTimers() {
    if (!window_) return;
    if (timers_.empty()) {
        KillTimer(window_, kPageTimers);
        return;
    }
    // The earliest due tick among all timers sets when the shared system timer fires.
    uint64_t due = UINT64_MAX;
    for (auto& timer : timers_) due = std::min(due, timer.second);
    SetTimer(window_, kPageTimers, DelayUntil(due), nullptr);
}

void EventLoop::ArmIdle() {
    if (timers_.empty())
        SetTimer(window_, kIdle, kIdleMs, nullptr);
    else
        KillTimer(window_, kIdle);
}
