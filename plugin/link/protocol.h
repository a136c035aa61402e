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
