// The page's Win32 message loop: the same GetMessage/DispatchMessage loop that delivers the
// plug-in's window messages runs the page's timers, NPN_PluginThreadAsyncCall requests, the
// time limit and the idle end, so page callbacks arrive re-entrantly as in a browser.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class EventLoop {
public:
    // A page that has no timer pending and sees no message for this long is finished.
    static constexpr UINT kIdleMs = 500;

    bool Create(std::string* error);   // the page's hidden top-level window
    ~EventLoop();
    HWND window() const { return window_; }

    // Timers: handler(id) runs when one is due, in due order (then creation order).
    void SetTimerHandler(std::function<void(uint32_t)> handler) { onTimer_ = std::move(handler); }
    uint32_t AddTimer(uint32_t delayMs);
    void CancelTimer(uint32_t id);
    bool HasTimers() const { return !timers_.empty(); }

    void PostAsyncCall(void (*func)(void*), void* data);

    // Runs until Quit, the time limit (PageState's deadline) or idleness.
    void Run();
    void Quit();

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void RunDueTimers();
    void ArmTimers();
    void ArmIdle();

    HWND window_ = nullptr;
    bool quit_ = false;
    uint32_t nextId_ = 1;
    std::map<uint32_t, uint64_t> timers_;   // id -> due tick
    std::function<void(uint32_t)> onTimer_;
};
