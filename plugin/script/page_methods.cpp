// The seven methods page script calls on the plug-in's object. Each answers the page with a
// boolean; a script exception is raised only for arguments it cannot use. docs/page-api.md
// describes them for page authors.
#include "script/zezo_daduz_script_object.h"

#include <string>

#include "frame/browser_funcs.h"
#include "frame/log.h"
#include "frame/text_conversion.h"
#include "frame/zezo_daduz_plugin.h"
#include "link/message_center_client.h"
#include "script/number_argument.h"

namespace {

constexpr char kLogCategory[] = "Script";

// Exception texts the page sees.
constexpr char kParameterInvalid[] = "parameter is invalid";
constexpr char kParametersInvalid[] = "parameters is invalid";
constexpr char kSessionIdInvalid[] = "parameter[0] is invalid";
constexpr char kFrameIdInvalid[] = "parameter[1] is invalid";

constexpr uint16_t kActionSent = 0;   // the actions' code for "request sent"
constexpr char kInstanceGone[] = "the plug-in instance has been destroyed";

using Handler = ScriptObjectBase::MethodHandler;
using ReportResult = SendOutcome (MessageCenterClient::*)(const std::wstring&, int32_t);

template <typename Method>
constexpr Handler AsHandler(Method method) { return static_cast<Handler>(method); }

// The page API, in registration order.
const ScriptObjectBase::MethodEntry kPageMethods[] = {
    {"MailAddAccout",              AsHandler(&ZezoDaduzScriptObject::MailAddAccout)},
    {"MailSetting",                AsHandler(&ZezoDaduzScriptObject::MailSetting)},
    {"MailGetInfos",               AsHandler(&ZezoDaduzScriptObject::MailGetInfos)},
    {"MailRead",                   AsHandler(&ZezoDaduzScriptObject::MailRead)},
    {"SendAutoLoginWebFormResult", AsHandler(&ZezoDaduzScriptObject::SendAutoLoginWebFormResult)},
    {"SendAutoLoginURLResult",     AsHandler(&ZezoDaduzScriptObject::SendAutoLoginURLResult)},
    {"SendOpenUrlResult",          AsHandler(&ZezoDaduzScriptObject::SendOpenUrlResult)},
};

void SetResult(NPVariant* result, bool value) { BOOLEAN_TO_NPVARIANT(value, *result); }

// Raises the exception on the object and marks the call as failed.
bool Reject(NPObject* object, const char* text) {
    NPN_SetException(object, text);
    return false;
}

// The arguments of the three result methods: (session id: string, frame id: number). Stops at
// the first unusable argument with its exception; the outputs are written only on success.
bool ParseResultArguments(const NPVariant* args, uint32_t argCount, NPObject* object,
                          std::wstring* sessionId, int32_t* frameId) {
    if (argCount != 2) return Reject(object, kParametersInvalid);
    if (args[0].type != NPVariantType_String) return Reject(object, kSessionIdInvalid);
    const NPString& text = args[0].value.stringValue;
    std::wstring session =
        text.UTF8Length ? Utf8ToWide(std::string(text.UTF8Characters, text.UTF8Length)) : std::wstring();
    int32_t frame = 0;
    if (!ReadNumberArgument(args[1], &frame)) return Reject(object, kFrameIdInvalid);
    *sessionId = session;
    *frameId = frame;
    return true;
}

// A result message that was not handed over, and why.
void LogRefusal(const char* method, const char* reason) {
    WriteLog(kLogCategory, (std::string(method) + " not sent: " + reason).c_str());
}

// The common body of the three result methods: hands the page's answer to the message center
// when one is running. The result is true only when the message was handed over.
bool SendResult(ZezoDaduzScriptObject* object, const char* method, ReportResult report,
                const NPVariant* args, uint32_t argCount, NPVariant* result) {
    SetResult(result, false);
    std::wstring sessionId;
    int32_t frameId = 0;
    if (!ParseResultArguments(args, argCount, object, &sessionId, &frameId)) return false;
    ZezoDaduzPlugin* plugin = object->plugin;
    if (!plugin) {
        LogRefusal(method, kInstanceGone);
        return true;
    }
    if (!plugin->EnsureMessageCenter(false)) {
        LogRefusal(method, DescribeSendOutcome(SendOutcome::NoMessageCenter));
        return true;
    }
    const SendOutcome outcome = (plugin->client.*report)(sessionId, frameId);
    if (outcome != SendOutcome::Sent) LogRefusal(method, DescribeSendOutcome(outcome));
    SetResult(result, outcome == SendOutcome::Sent);
    return true;
}

}  // namespace

void ZezoDaduzScriptObject::RegisterMethods() {
    for (const MethodEntry& method : kPageMethods) AddMethod(method);
}

bool ZezoDaduzScriptObject::MailAddAccout(const NPVariant*, uint32_t, NPVariant* result) {
    SetResult(result, false);
    WriteLog(kLogCategory, "MailAddAccout");
    if (plugin) SetResult(result, plugin->MailAddAccout() == kActionSent);
    return true;
}

bool ZezoDaduzScriptObject::MailSetting(const NPVariant*, uint32_t, NPVariant* result) {
    SetResult(result, false);
    WriteLog(kLogCategory, "MailSetting");
    if (plugin) SetResult(result, plugin->MailSetting() == kActionSent);
    return true;
}

bool ZezoDaduzScriptObject::MailGetInfos(const NPVariant* args, uint32_t argCount, NPVariant* result) {
    SetResult(result, false);
    WriteLog(kLogCategory, "MailGetInfos");
    if (argCount < 1 || args[0].type != NPVariantType_Bool) return Reject(this, kParameterInvalid);
    if (plugin) SetResult(result, plugin->MailGetInfos(args[0].value.boolValue) == kActionSent);
    return true;
}

bool ZezoDaduzScriptObject::MailRead(const NPVariant* args, uint32_t argCount, NPVariant* result) {
    SetResult(result, false);
    WriteLog(kLogCategory, "MailRead");
    int32_t accountId = 0;
    if (argCount != 1 || !ReadNumberArgument(args[0], &accountId) || accountId == 0)
        return Reject(this, kParameterInvalid);
    if (plugin) SetResult(result, plugin->MailRead(accountId) == kActionSent);
    return true;
}

bool ZezoDaduzScriptObject::SendAutoLoginWebFormResult(const NPVariant* args, uint32_t argCount,
                                                       NPVariant* result) {
    return SendResult(this, "SendAutoLoginWebFormResult", &MessageCenterClient::ReportAutoLoginWebFormResult, args, argCount,
                      result);
}

bool ZezoDaduzScriptObject::SendAutoLoginURLResult(const NPVariant* args, uint32_t argCount,
                                                   NPVariant* result) {
    return SendResult(this, "SendAutoLoginURLResult", &MessageCenterClient::ReportAutoLoginURLResult, args, argCount,
                      result);
}

bool ZezoDaduzScriptObject::SendOpenUrlResult(const NPVariant* args, uint32_t argCount,
                                              NPVariant* result) {
    return SendResult(this, "SendOpenUrlResult", &MessageCenterClient::ReportOpenURLResult, args, argCount,
                      result);
}
