#include "controller/hidden_window.h"

#include "controller/actions_constants.h"
#include "frame/guard.h"
#include "frame/hidden_window_class.h"
#include "frame/zezo_daduz_plugin.h"
#include "link/protocol.h"
#include "link/transport.h"

namespace {

bool IsActive(const ZezoDaduzPlugin* plugin) {
    return plugin && plugin->window && plugin->scriptObject;
}

// Messages by which anyone may ask a window to close or the session to end. Only the
// instance ends its hidden window, so these are answered without effect.
bool AnswerCloseRequest(UINT message, WPARAM wParam, LRESULT* answer) {
    switch (message) {
    case WM_CLOSE:
        *answer = 0;
        return true;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != SC_CLOSE) return false;
        *answer = 0;
        return true;
    case WM_QUERYENDSESSION:
        *answer = TRUE;   // nothing to save: the session may end, the window stays
        return true;
    case WM_ENDSESSION:
        *answer = 0;
        return true;
    default:
        return false;
    }
}

// The procedure's work; HiddenWindowProc runs it behind the barrier.
LRESULT HandleHiddenWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT answer = 0;
    if (AnswerCloseRequest(message, wParam, &answer)) return answer;
    if (message == WM_NCDESTROY || message == WM_DESTROY) {
        // The real ones come from DestroyWindow on this thread; another thread's (or
        // process's) sent imitation changes nothing.
        if (InSendMessage()) return 0;
        if (message == WM_NCDESTROY) {
            if (ZezoDaduzPlugin* plugin = ZezoDaduzPlugin::FromWindow(window)) plugin->HiddenWindowGone(window);
            ForgetHiddenWindow(window);
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    ZezoDaduzPlugin* plugin = ZezoDaduzPlugin::FromHiddenWindow(window);
    if (!IsActive(plugin)) {
        // An acknowledgement carries the handle of a section this process sent; the
        // transport closes it (only if it is really one of ours). Leaving it unread would
        // keep the section open until the process ends. Everything else waits for a page.
        if (message == kAcknowledgeMessage && HandleTransportMessage(message, wParam, plugin, window, lParam))
            return 0;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_TIMER && wParam == kRetryTimerId) {
        plugin->EnsureMessageCenter(false);
        // Killed after the look: a timer that the look armed again stops here too.
        KillTimer(window, kRetryTimerId);
        return DefWindowProcW(window, WM_TIMER, kRetryTimerId, lParam);
    }
    if (HandleTransportMessage(message, wParam, plugin, window, lParam)) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded("hidden window", LRESULT(0),
                   [&] { return HandleHiddenWindowMessage(window, message, wParam, lParam); });
}
