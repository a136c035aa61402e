// Placeholders until the controller's dispatch is in.
#include "controller/hidden_window.h"
#include "frame/zezo_daduz_plugin.h"

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void ZezoDaduzPlugin::OnNotifyEvent(HWND, const std::wstring&, TiXmlHandle) {}
