#include "notification.h"

#include "link/message_center_request.h"
#include "link/protocol.h"
#include "link/xml_text.h"

namespace {

constexpr wchar_t kStandInAppName[] = L"messagecenter";

std::wstring Attribute(const wchar_t* name, const std::optional<std::wstring>& value) {
    // An unset value produces no attribute at all, while an empty value produces an empty
    // attribute. Values are XML-escaped and single-quoted, so a quote inside a value cannot end
    // the attribute.
    return value ? std::wstring(L" ") + name + L"='" + EscapeXml(*value) + L"'" : std::wstring();
}

}  // namespace

bool CarriesAccountList(const std::wstring& name) {
    // Only these two actions have an account list as their data; other actions use plain text, if
    // any.
    return name == kActionAccountListResult || name == kActionMailReceived;
}

std::wstring ComposeNotification(const Notification& notification, int32_t senderHandle) {
    std::wstring text = kEnvelopeDeclaration;
    text += L"\r\n<MessageCenter>\r\n";
    text += L"<Sender Handle='" + HandleText(senderHandle) + L"' AppName='" + kStandInAppName + L"'/>\r\n";
    text += L"<Action" + Attribute(L"Name", notification.name) + Attribute(L"SessionID", notification.sessionId) +
            Attribute(L"URL", notification.url) + Attribute(L"FrameID", notification.frameId) +
            Attribute(L"OpenType", notification.openType) + L"/>\r\n";
    if (notification.accounts) {
        text += L"<Data>";
        for (const StandInAccount& account : *notification.accounts) {
            text += L"<Account" + Attribute(L"ID", account.id) + Attribute(L"Email", account.email) +
                    Attribute(L"NewCount", account.newCount) + Attribute(L"IconIndex", account.iconIndex) +
                    L"/>";
        }
        text += L"</Data>\r\n";
    } else if (notification.data) {
        text += L"<Data>" + EscapeXml(*notification.data) + L"</Data>\r\n";
    }
    text += L"</MessageCenter>";
    return text;
}
