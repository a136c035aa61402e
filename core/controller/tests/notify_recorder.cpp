// A notification library for tests: its launch entry records every call instead of starting
// anything, and its window entry answers as the test tells it. Built twice: complete, and
// without the window entry (NO_WINDOW_ENTRY).
#include <string>
#include <vector>

#include <windows.h>

#include "controller/notify_library_api.h"
#include "link/protocol.h"

namespace {

struct Launch {
    std::wstring arguments[5];
    int32_t mode = 0;
};

std::vector<Launch> g_launches;
int g_presence = -1;  // -1: look for the message center's window by title; 0 or 1: report that
int g_windowQueries = 0;

const wchar_t* Text(const wchar_t* text) { return text ? text : L"(null)"; }

}  // namespace

#ifndef NO_WINDOW_ENTRY
extern "C" intptr_t __stdcall GetUloNotifyExeWnd(const wchar_t*) {
    ++g_windowQueries;
    if (g_presence >= 0) return g_presence;
    return reinterpret_cast<intptr_t>(FindWindowW(nullptr, kMessageCenterTitle));
}
[[maybe_unused]] static const GetNotifyExeWndFunc kCheckWindowEntry = &GetUloNotifyExeWnd;
#endif

extern "C" void __stdcall LoadUloNotifyExeEx2(const wchar_t* a, const wchar_t* b, const wchar_t* c,
                                              const wchar_t* version, const wchar_t* commandLine,
                                              int32_t mode) {
    Launch launch;
    const wchar_t* arguments[] = {a, b, c, version, commandLine};
    for (int i = 0; i < 5; ++i) launch.arguments[i] = Text(arguments[i]);
    launch.mode = mode;
    g_launches.push_back(launch);
}
[[maybe_unused]] static const LoadNotifyExeFunc kCheckLaunchEntry = &LoadUloNotifyExeEx2;

extern "C" void __stdcall RecorderReset(int presence) {
    g_launches.clear();
    g_presence = presence;
    g_windowQueries = 0;
}

extern "C" int __stdcall RecorderLaunchCount() { return static_cast<int>(g_launches.size()); }

extern "C" int __stdcall RecorderWindowQueries() { return g_windowQueries; }

// Argument 0..4 of launch `index`, or null when there is no such launch.
extern "C" const wchar_t* __stdcall RecorderLaunchArgument(int index, int argument) {
    if (index < 0 || index >= static_cast<int>(g_launches.size()) || argument < 0 || argument > 4)
        return nullptr;
    return g_launches[index].arguments[argument].c_str();
}

extern "C" int32_t __stdcall RecorderLaunchMode(int index) {
    if (index < 0 || index >= static_cast<int>(g_launches.size())) return -1;
    return g_launches[index].mode;
}
