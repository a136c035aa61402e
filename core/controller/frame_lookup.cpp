/*
 * Picks the window that parents the message center's dialogs: the foreground window's thread is
 * walked for its first visible, unowned, non-child top-level window of a listed browser frame
 * class, and the callback reports its pick through a file-level variable.
 */
#include "controller/frame_lookup.h"

#include <iterator>

namespace {

// Top-level window classes of the browsers whose frames parent the message center's dialogs.
const wchar_t* const kBrowserFrameClasses[] = {L"Chrome_WidgetWin_0", L"Chrome_WidgetWin_1",
                                               L"Ruzov6_Frame"};
constexpr int kClassNameUnits = 128;

// Shared by all instances; meaningful only within one lookup.
HWND g_foundFrameWindow = nullptr;

bool IsBrowserFrameClass(const wchar_t* className) {
    for (const wchar_t* frameClass : kBrowserFrameClasses)
        if (lstrcmpiW(className, frameClass) == 0) return true;
    return false;
}

BOOL CALLBACK AcceptBrowserFrame(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) return TRUE;
    if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return TRUE;
    wchar_t className[kClassNameUnits] = {};
    GetClassNameW(window, className, kClassNameUnits);
    if (!IsBrowserFrameClass(className)) return TRUE;
    if (GetWindow(window, GW_OWNER)) return TRUE;
    g_foundFrameWindow = window;
    // FALSE stops the enumeration at the first match.
    return FALSE;
}

}  // namespace

HWND FindBrowserFrame() {
    HWND foreground = GetForegroundWindow();
    if (!foreground) return GetDesktopWindow();
    // Seeded first, so a thread with no matching frame leaves the foreground window as the answer.
    g_foundFrameWindow = foreground;
    EnumThreadWindows(GetWindowThreadProcessId(foreground, nullptr), AcceptBrowserFrame, 0);
    return g_foundFrameWindow;
}
