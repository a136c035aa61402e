#include "controller/hidden_window.h"

#include "frame/guard.h"
#include "frame/zezo_daduz_plugin.h"
#include "link/protocol.h"
#include "link/transport.h"

namespace {

// The timer that the message-center actions arm after asking for a start of the message
// center; when it fires, the plug-in looks for the message center once more.
constexpr UINT_PTR kRetryTimerId = 1;

bool IsActive(const ZezoDaduzPlugin* plugin) {
    return plugin && plugin->window && plugin->scriptObject;
}

// The procedure's work; HiddenWindowProc runs it behind the barrier.
LRESULT HandleHiddenWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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
