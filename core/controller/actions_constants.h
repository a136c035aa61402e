// Fixed texts and numbers of the notification library and the message-center actions.
#pragma once

#include <cstdint>

#include <windows.h>

// The library beside the plug-in's own file.
constexpr wchar_t kNotifyLibraryFile[] = L"RizedoRuvo.dll";

// Identification handed to the library's entries.
constexpr wchar_t kNotifyVersion[] = L"2.4.8.1268";
constexpr wchar_t kLaunchArgument1[] = L"";
constexpr wchar_t kLaunchArgument2[] = L"1.0.0.1001";
constexpr wchar_t kLaunchArgument3[] = L"1.0.1.1001";
constexpr int32_t kLaunchModeNormal = 0;
constexpr int32_t kLaunchModeForced = 2;

// The browser's install path, handed to the message center on its command line.
constexpr wchar_t kBrowserAppPathKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\dadudavoz.exe";
constexpr wchar_t kBrowserAppPathValue[] = L"Path";
constexpr DWORD kBrowserPathBufferBytes = 520;
constexpr wchar_t kChromePathSwitch[] = L"-ChromePath:";
constexpr wchar_t kFromSwitch[] = L"-From:DadUdavoz";

// At most one launch request per this many milliseconds in the process, unless forced.
constexpr uint32_t kLaunchThrottleMs = 500;
// After a launch request, the hidden window looks again once.
constexpr UINT_PTR kRetryTimerId = 1;
constexpr UINT kRetryTimerPeriodMs = 3000;

// Results of the actions.
constexpr uint16_t kActionSent = 0;
constexpr uint16_t kActionUnreachable = 256;

// Log lines.
constexpr char kErrorCategory[] = "error";
constexpr char kMissingLibraryText[] = "missing dll file";
constexpr char kUntrustedLibraryText[] = "untrusted dll file";
constexpr char kLoadFailedText[] = "failed to load the dll";
constexpr char kBrowserPathCategory[] = "dadudavoz path";
constexpr char kBrowserPathMissingText[] = "not found in registry.";
constexpr char kActionCategory[] = "msg";
constexpr char kMailAddAccoutText[] = "ZezoDaduzPlugin MailAddAccout";
constexpr char kMailSettingText[] = "ZezoDaduzPlugin MailSetting";
constexpr char kMailGetInfosText[] = "ZezoDaduzPlugin MailGetInfos";
constexpr char kMailReadText[] = "ZezoDaduzPlugin MailRead";
constexpr char kUnopenableLibraryText[] = "cannot open dll file";
