// Messages the stand-in sends to the plug-in: a MessageCenter document whose "Action" names
// the notification and carries its fields, with a "Data" element holding either a text or
// the account list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts.h"

struct Notification {
    std::wstring name;
    std::optional<std::wstring> sessionId, url, frameId, openType, data;
    // Set: a "Data" element with one "Account" child per account (data is then not used).
    std::optional<std::vector<StandInAccount>> accounts;
};

// Whether a notification of this name carries the account list by default.
bool CarriesAccountList(const std::wstring& name);

// The document text; every value is escaped, so it is always well-formed.
std::wstring ComposeNotification(const Notification& notification, int32_t senderHandle);
