#include "script/page_callbacks.h"

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "frame/browser_funcs.h"
#include "frame/text_conversion.h"
#include "frame/zezo_daduz_plugin.h"
#include "script/zezo_daduz_script_object.h"

namespace {

constexpr char kGetMailInfoFunction[] = "onNpGetMailInfo";
constexpr char kOpenUrlFunction[] = "onNpOpenUrl";
constexpr char kAutoLoginWebFormFunction[] = "onNpAutoLoginWebForm";
constexpr char kAutoLoginURLFunction[] = "onNpAutoLoginURL";

constexpr char kFieldSeparator = ';';
constexpr char kAccountTerminator = '|';

// Adds to a byte count that must stay within what NPN_MemAlloc and NPString can express.
bool AddChecked(uint32_t* total, size_t amount) {
    if (amount > std::numeric_limits<uint32_t>::max() - *total) return false;
    *total += static_cast<uint32_t>(amount);
    return true;
}

NPVariant StringValue(const std::string& text) {
    NPVariant value;
    STRINGN_TO_NPVARIANT(text.data(), static_cast<uint32_t>(text.size()), value);
    return value;
}

NPVariant IntegerValue(int32_t number) {
    NPVariant value;
    INT32_TO_NPVARIANT(number, value);
    return value;
}

}  // namespace

void CallPageFunction(ZezoDaduzScriptObject* object, const char* functionName, const NPVariant* args,
                      uint32_t argCount) {
    if (!object || !object->plugin) return;
    NPP npp = object->plugin->npp;
    NPObject* window = nullptr;
    if (NPN_GetValue(npp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR || !window) return;
    // Given back on every path, a failure unwinding through here included.
    const std::unique_ptr<NPObject, void (*)(NPObject*)> windowReference(window, &NPN_ReleaseObject);
    NPIdentifier function = NPN_GetStringIdentifier(functionName);
    if (!function) return;
    NPVariant result;
    VOID_TO_NPVARIANT(result);
    const std::unique_ptr<NPVariant, void (*)(NPVariant*)> resultValue(&result, &NPN_ReleaseVariantValue);
    NPN_Invoke(npp, window, function, args, argCount, &result);   // a failed call is not reported
}

void CallGetMailInfo(ZezoDaduzScriptObject* object, const AccountRecordList& accounts) {
    // Each field is written as by "%s", so it ends at its first NUL. The buffer is sized
    // from the real field lengths: received texts may be of any length.
    std::vector<std::array<std::string, 4>> entries;
    entries.reserve(accounts.size());
    uint32_t textLength = 0;
    for (const SE_NOTIFY::IPC_ACCOUNT_MAIL* account : accounts) {
        if (!account) continue;
        std::array<std::string, 4> fields = {WideToUtf8(account->ID), WideToUtf8(account->Email),
                                             WideToUtf8(account->NewCount),
                                             WideToUtf8(account->IconIndex)};
        for (std::string& field : fields) {
            field.resize(std::strlen(field.c_str()));
            if (!AddChecked(&textLength, field.size())) return;
        }
        if (!AddChecked(&textLength, 4)) return;   // three separators and the terminator
        entries.push_back(std::move(fields));
    }
    uint32_t bufferSize = textLength;
    if (!AddChecked(&bufferSize, 1)) return;
    auto* buffer = static_cast<char*>(NPN_MemAlloc(bufferSize));
    if (!buffer) return;   // no memory: the page is not called with a partial list

    char* end = buffer;
    *end = '\0';
    for (const auto& fields : entries) {
        for (size_t i = 0; i < fields.size(); ++i) {
            std::memcpy(end, fields[i].data(), fields[i].size());
            end += fields[i].size();
            *end++ = i + 1 < fields.size() ? kFieldSeparator : kAccountTerminator;
        }
    }
    *end = '\0';

    NPVariant text;
    STRINGN_TO_NPVARIANT(buffer, static_cast<uint32_t>(end - buffer), text);
    CallPageFunction(object, kGetMailInfoFunction, &text, 1);
    NPN_MemFree(buffer);
}

void CallOpenUrl(ZezoDaduzScriptObject* object, const std::wstring& url, const std::wstring& sessionId,
                 int32_t frameId, int32_t openType) {
    const std::string urlText = WideToUtf8(url);
    const std::string sessionText = WideToUtf8(sessionId);
    const NPVariant args[] = {StringValue(urlText), StringValue(sessionText), IntegerValue(frameId),
                              IntegerValue(openType)};
    CallPageFunction(object, kOpenUrlFunction, args, 4);
}

void CallAutoLoginWebForm(ZezoDaduzScriptObject* object, const std::wstring& sessionId, int32_t frameId,
                          int32_t openType, const std::wstring& data) {
    const std::string sessionText = WideToUtf8(sessionId);
    const std::string dataText = WideToUtf8(data);
    const NPVariant args[] = {StringValue(sessionText), IntegerValue(frameId), IntegerValue(openType),
                              StringValue(dataText)};
    CallPageFunction(object, kAutoLoginWebFormFunction, args, 4);
}

void CallAutoLoginURL(ZezoDaduzScriptObject* object, const std::wstring& url,
                      const std::wstring& sessionId, int32_t frameId, int32_t openType,
                      const std::wstring& data) {
    const std::string urlText = WideToUtf8(url);
    const std::string sessionText = WideToUtf8(sessionId);
    const std::string dataText = WideToUtf8(data);
    const NPVariant args[] = {StringValue(urlText), StringValue(sessionText), IntegerValue(frameId),
                              IntegerValue(openType), StringValue(dataText)};
    CallPageFunction(object, kAutoLoginURLFunction, args, 5);
}
