// What the plug-in calls itself toward the browser.
#pragma once

#include <cstdint>

constexpr char kPluginMimeType[] = "application/x-npulozezodaduz";
constexpr char kPluginName[] = "Ulo Zezo Daduz";
constexpr char kPluginDescription[] = "Ulo New Mail Notify";
constexpr uint16_t kPluginTableVersion = 22;   // NPPluginFuncs.version written by the plug-in

// The hidden window that receives the message center's posted messages.
constexpr wchar_t kHiddenWindowClass[] = L"CreateInstanceInZezoDaduzWindowClass";
constexpr wchar_t kHiddenWindowTitle[] = L"{326CBDFC-CB6F-4F86-8F14-EF8EB280DF59}";
constexpr wchar_t kInstanceProperty[] = L"ZezoDaduz_Instance";
