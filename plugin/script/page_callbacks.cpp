#include "script/page_callbacks.h"

#include <cstring>
#include <limits>
#include <memory>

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

// A text of a received message as the page gets it: the parser's UTF-8 up to its first NUL.
// Bytes that are not well-formed UTF-8 (the parser writes some character references, a lone
// surrogate for one, as such bytes) take the trip through UTF-16 that every other text for
// the page takes, and come out as that conversion makes them.
class PageText {
public:
    // check: false when the text is known to be well-formed already.
    explicit PageText(const char* text, bool check = true) : data_(text ? text : ""), size_(std::strlen(data_)) {
        if (!check || IsWellFormedUtf8(data_, size_)) return;
        converted_ = WideToUtf8(Utf8ToWide(std::string(data_, size_)));
        converted_.resize(std::strlen(converted_.c_str()));
        data_ = converted_.c_str();
        size_ = converted_.size();
    }
    PageText(const PageText&) = delete;
    PageText& operator=(const PageText&) = delete;
    const char* data() const { return data_; }
    size_t size() const { return size_; }
    // Whether the text was not well-formed and took the trip through UTF-16.
    bool converted() const { return data_ == converted_.c_str(); }

private:
    const char* data_;
    size_t size_;
    std::string converted_;
};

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

void CallGetMailInfo(ZezoDaduzScriptObject* object, TiXmlHandle root) {
    // Two passes over the message's accounts: the first sizes the text, the second writes
    // it, so the page's text is the one copy made of the fields.
    uint32_t textLength = 0;
    bool fits = true;
    bool anyConverted = false;   // when none was, the second pass need not check again
    ForEachAccount(root, [&](const AccountAttributes& account) {
        for (const char* value : account.values) {
            PageText field(value);
            anyConverted = anyConverted || field.converted();
            fits = fits && AddChecked(&textLength, field.size());
        }
        fits = fits && AddChecked(&textLength, kAccountFieldCount);   // separators and terminator
    });
    uint32_t bufferSize = textLength;
    if (!fits || !AddChecked(&bufferSize, 1)) return;
    auto* buffer = static_cast<char*>(NPN_MemAlloc(bufferSize));
    if (!buffer) return;   // no memory: the page is not called with a partial list

    char* end = buffer;
    ForEachAccount(root, [&](const AccountAttributes& account) {
        for (size_t i = 0; i < kAccountFieldCount; ++i) {
            PageText field(account.values[i], anyConverted);
            std::memcpy(end, field.data(), field.size());
            end += field.size();
            *end++ = i + 1 < kAccountFieldCount ? kFieldSeparator : kAccountTerminator;
        }
    });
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
