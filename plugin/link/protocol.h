// Fixed texts and numbers of the message-center protocol.
#pragma once

#include <cstdint>

#include <windows.h>

// Window messages, posted never sent.
constexpr UINT kDataReadyMessage = 40344;      // lParam: section number
constexpr UINT kAcknowledgeMessage = 40345;    // wParam: the sender's section handle
constexpr WPARAM kDataReadyWParam = 39169;     // what the plug-in puts in a data-ready wParam

constexpr wchar_t kMessageCenterTitle[] = L"{533B1D80-9C69-4B7B-912F-2F3B1155923F}";
constexpr wchar_t kSectionNameFormat[] = L"WY_IPC_FILEMAPPING_MAPPING_%d";
constexpr uint32_t kBlockHeaderSize = 12;                 // sender window, section handle, length
constexpr uint32_t kMaxReceivedPayload = 31457280;        // 30 MiB

// Message elements and attributes.
constexpr char kActionElement[] = "Action";
constexpr char kDataElement[] = "Data";
constexpr char kAccountElement[] = "Account";
constexpr char kNameAttribute[] = "Name";

// Sections.
constexpr size_t kSectionNameCapacity = 128;              // UTF-16 units, terminator included
constexpr int kSectionNameAttempts = 8;                   // fresh numbers tried on a name clash

// Unacknowledged sections one sender window may hold. A message center that reads its
// messages acknowledges each within a turn of its message loop, and the plug-in sends at
// most two requests per page call or notification, so this many means it has stopped
// reading; further requests are then refused rather than piling up handles without end.
constexpr size_t kMaxUnacknowledgedSections = 64;
// Sections of hidden windows that are gone, kept for a receiver that has yet to read them.
constexpr size_t kMaxAbandonedSections = 64;

// Incoming documents nested deeper than this are not parsed: the parser recurses per level.
constexpr int kMaxReceivedNesting = 64;

// The MessageCenter envelope. Every line after the declaration starts with CR LF and nine
// spaces; attribute values are in single quotes.
constexpr wchar_t kEnvelopeLineBreak[] = L"\r\n         ";
constexpr wchar_t kEnvelopeDeclaration[] = L"<?xml version='1.0'?>";
constexpr wchar_t kRootElement[] = L"MessageCenter";
constexpr wchar_t kAppName[] = L"ulochrome";
constexpr size_t kMaxEnvelopeUnits = 4095;   // a longer envelope is not sent at all
constexpr size_t kMaxFragmentUnits = 1023;   // a longer data or attribute fragment: not sent

// Request kinds and what they select.
constexpr int32_t kKindWebMail = 1;
constexpr int32_t kKindRenren = 2;
constexpr int32_t kKindSina = 3;
constexpr wchar_t kPluginNameWebMail[] = L"WebMail";
constexpr wchar_t kPluginNameRenren[] = L"RenrenRemind";
constexpr wchar_t kPluginNameSina[] = L"SinaRemind";
constexpr wchar_t kAccountListActionWebMail[] = L"Mail_GetAccountList";
constexpr wchar_t kAccountListActionRenren[] = L"Renren_GetAccountList";
constexpr wchar_t kAccountListActionSina[] = L"Sina_GetAccountList";

// Requests.
constexpr wchar_t kActionRegisterNotify[] = L"RegisterNotify";
constexpr wchar_t kActionRegisterInterface[] = L"RegisterInterface";
constexpr wchar_t kActionShowAddAccount[] = L"Mail_ShowAddAccount";
constexpr wchar_t kActionShowOptions[] = L"Mail_ShowOptions";
constexpr wchar_t kActionLogin[] = L"Mail_Login";
constexpr wchar_t kActionOpenURLResult[] = L"OpenURLResult";
constexpr wchar_t kActionAutoLoginWebFormResult[] = L"AutoLoginWebFormResult";
constexpr wchar_t kActionAutoLoginURLResult[] = L"AutoLoginURLResult";
constexpr wchar_t kRegisterNotifyData[] = L"<Data>OnMailReceived,OnAccountChanged</Data>";
constexpr wchar_t kRegisterInterfaceData[] = L"<Data>OpenURL,AutoLoginWebForm,AutoLoginURL</Data>";
constexpr wchar_t kRegisterSessionId[] = L"init";

// Notifications the message center sends.
constexpr wchar_t kActionAccountListResult[] = L"Mail_GetAccountListResult";
constexpr wchar_t kActionMailReceived[] = L"OnMailReceived";

// Further element and attribute names.
constexpr char kSenderElement[] = "Sender";
constexpr char kHandleAttribute[] = "Handle";
constexpr char kSessionIdAttribute[] = "SessionID";
