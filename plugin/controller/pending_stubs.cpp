// Placeholders until the controller's dispatch and actions are in.
#include "frame/zezo_daduz_plugin.h"

bool ZezoDaduzPlugin::LoadNotifyLibrary() { return false; }
HWND ZezoDaduzPlugin::EnsureMessageCenter(bool) { return nullptr; }
uint16_t ZezoDaduzPlugin::MailAddAccout() { return 256; }
uint16_t ZezoDaduzPlugin::MailSetting() { return 256; }
uint16_t ZezoDaduzPlugin::MailGetInfos(bool) { return 256; }
uint16_t ZezoDaduzPlugin::MailRead(int32_t) { return 256; }
