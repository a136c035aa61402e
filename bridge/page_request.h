// The seven page methods as calls arriving from the extension: the method names, and the
// checks of their arguments with the exception texts page script has always met.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json_value.h"

enum class PageMethod {
    MailAddAccout,
    MailSetting,
    MailGetInfos,
    MailRead,
    SendAutoLoginWebFormResult,
    SendAutoLoginURLResult,
    SendOpenUrlResult,
};

// The method of that exact name (letter case counts), or nothing.
std::optional<PageMethod> PageMethodNamed(const std::string& name);

// A call whose arguments passed the checks.
struct PageRequest {
    PageMethod method = PageMethod::MailAddAccout;
    bool forced = false;          // MailGetInfos
    int32_t accountId = 0;        // MailRead
    std::wstring sessionId;       // the three result methods
    int32_t frameId = 0;          // the three result methods
};

// Either the request, or the exception text of the first argument check that failed.
struct CheckedCall {
    std::optional<PageRequest> request;
    std::string exception;
};

// Arguments as JSON values: page script's undefined arrives as null, and objects or arrays
// are neither booleans, numbers nor strings, as before.
CheckedCall CheckPageCall(PageMethod method, const std::vector<JsonValue>& args);
