/*
 * Maps page method names to PageMethod values and checks the JSON arguments of each call. The
 * result is a PageRequest holding the parsed fields, or the exception text of the first check that
 * failed. PageMethodNamed scans kMethods in order. CheckPageCall's switch decides what each method
 * reads: nothing for the two settings calls, a leading boolean for MailGetInfos, one nonzero
 * number for MailRead, and a string then a number for the three result methods.
 */
#include "bridge/page_request.h"

#include "base/text_conversion.h"
#include "script/number_argument.h"

namespace {

constexpr char kParameterInvalid[] = "parameter is invalid";
constexpr char kParametersInvalid[] = "parameters is invalid";
constexpr char kSessionIdInvalid[] = "parameter[0] is invalid";
constexpr char kFrameIdInvalid[] = "parameter[1] is invalid";

struct MethodName {
    const char* name;
    PageMethod method;
};

const MethodName kMethods[] = {
    {"MailAddAccout", PageMethod::MailAddAccout},
    {"MailSetting", PageMethod::MailSetting},
    {"MailGetInfos", PageMethod::MailGetInfos},
    {"MailRead", PageMethod::MailRead},
    {"SendAutoLoginWebFormResult", PageMethod::SendAutoLoginWebFormResult},
    {"SendAutoLoginURLResult", PageMethod::SendAutoLoginURLResult},
    {"SendOpenUrlResult", PageMethod::SendOpenUrlResult},
};

// Numbers follow the page's number rules: cut toward zero, low 32 bits kept.
bool ReadNumber(const JsonValue& value, int32_t* number) {
    if (value.type != JsonValue::Type::Number) return false;
    *number = DoubleToInt32(value.number);
    return true;
}

CheckedCall Refused(const char* text) {
    CheckedCall call;
    call.exception = text;
    return call;
}

CheckedCall Accepted(const PageRequest& request) {
    CheckedCall call;
    call.request = request;
    return call;
}

}  // namespace

std::optional<PageMethod> PageMethodNamed(const std::string& name) {
    for (const MethodName& entry : kMethods)
        if (name == entry.name) return entry.method;
    return std::nullopt;
}

CheckedCall CheckPageCall(PageMethod method, const std::vector<JsonValue>& args) {
    PageRequest request;
    request.method = method;
    switch (method) {
    case PageMethod::MailAddAccout:
    case PageMethod::MailSetting:
        return Accepted(request);
    case PageMethod::MailGetInfos:
        // Only args[0] is checked; any further arguments are accepted and ignored.
        if (args.empty() || args[0].type != JsonValue::Type::Bool) return Refused(kParameterInvalid);
        request.forced = args[0].boolean;
        return Accepted(request);
    case PageMethod::MailRead:
        // Exactly one argument is required, and a number that cuts to 0, such as 0.7, is refused
        // like a missing one.
        if (args.size() != 1 || !ReadNumber(args[0], &request.accountId) || request.accountId == 0)
            return Refused(kParameterInvalid);
        return Accepted(request);
    case PageMethod::SendAutoLoginWebFormResult:
    case PageMethod::SendAutoLoginURLResult:
    case PageMethod::SendOpenUrlResult:
        if (args.size() != 2) return Refused(kParametersInvalid);
        // The session id is checked before the frame id, so a call with both wrong reports
        // parameter[0].
        if (args[0].type != JsonValue::Type::String) return Refused(kSessionIdInvalid);
        if (!ReadNumber(args[1], &request.frameId)) return Refused(kFrameIdInvalid);
        request.sessionId = Utf8ToWide(args[0].text);
        return Accepted(request);
    }
    // Reached only for a method value outside the enumerators.
    return Refused(kParameterInvalid);
}
