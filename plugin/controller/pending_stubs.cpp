// Placeholders until the controller's dispatch and actions are in.
#include "controller/hidden_window.h"
#include "frame/zezo_daduz_plugin.h"

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

void ZezoDaduzPlugin::OnNotifyEvent(HWND, const std::wstring&, TiXmlHandle) {}
bool ZezoDaduzPlugin::LoadNotifyLibrary() { return false; }
HWND ZezoDaduzPlugin::EnsureMessageCenter(bool) { return nullptr; }
uint16_t ZezoDaduzPlugin::MailAddAccout() { return 256; }
uint16_t ZezoDaduzPlugin::MailSetting() { return 256; }
uint16_t ZezoDaduzPlugin::MailGetInfos(bool) { return 256; }
uint16_t ZezoDaduzPlugin::MailRead(int32_t) { return 256; }
