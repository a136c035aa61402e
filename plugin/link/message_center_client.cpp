#include "link/message_center_client.h"

#include "link/message_center_request.h"
#include "link/protocol.h"
#include "link/xml_text.h"

namespace {

int32_t HandleValue(HWND window) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
}

std::wstring ParentHandleData(HWND parentWindow) {
    return L"<Data ParentHandle=\"" + HandleText(HandleValue(parentWindow)) + L"\"/>";
}

// " SessionID='…' FrameID='…'", the session id escaped so that any value arrives intact.
std::wstring ResultAttributes(const std::wstring& sessionId, int32_t frameId) {
    return L" SessionID='" + EscapeXml(sessionId) + L"' FrameID='" + std::to_wstring(frameId) + L"'";
}

}  // namespace

void MessageCenterClient::Register(SE_NOTIFY::ReceiverDelegate* newDelegate) {
    if (!newDelegate || !newDelegate->GetReceiverWindow()) return;
    delegate = newDelegate;
    MessageCenterRequest request(delegate->GetReceiverName(), HandleValue(delegate->GetReceiverWindow()));
    request.kind = kKindWebMail;
    request.action = kActionRegisterNotify;
    request.data = kRegisterNotifyData;
    SendRequest(request);
    request.action = kActionRegisterInterface;
    request.data = kRegisterInterfaceData;
    request.extraAttributes = std::wstring(L" SessionID='") + kRegisterSessionId + L"'";
    SendRequest(request);
}

bool MessageCenterClient::Send(const std::wstring& action, const std::wstring& data,
                               const std::wstring& extraAttributes, HWND foundWindow) {
    // Before any Register there is no window to name as sender.
    if (!delegate) return false;
    // A fragment longer than the limit would only go out cut, that is with a wrong value.
    if (data.size() > kMaxFragmentUnits || extraAttributes.size() > kMaxFragmentUnits) return false;
    // A character that no XML document may hold (a page's session id can carry any) would
    // make the whole message malformed for the message center.
    if (!XmlCanCarry(data) || !XmlCanCarry(extraAttributes)) return false;
    MessageCenterRequest request(delegate->GetReceiverName(), HandleValue(delegate->GetReceiverWindow()));
    request.kind = kKindWebMail;
    request.action = action;
    request.data = data;
    request.extraAttributes = extraAttributes;
    SendRequest(request, foundWindow);
    return true;
}

void MessageCenterClient::ShowAddAccount(HWND parentWindow) {
    Send(kActionShowAddAccount, ParentHandleData(parentWindow), std::wstring());
}

void MessageCenterClient::ShowOptions(HWND parentWindow) {
    Send(kActionShowOptions, ParentHandleData(parentWindow), std::wstring());
}

void MessageCenterClient::Login(HWND parentWindow, int32_t accountId) {
    Send(kActionLogin,
         L"<Data AccountID=\"" + std::to_wstring(accountId) + L"\" ParentHandle=\"" +
             HandleText(HandleValue(parentWindow)) + L"\"/>",
         std::wstring());
}

void MessageCenterClient::GetAccountList(HWND foundWindow) {
    Send(AccountListActionForKind(kKindWebMail), std::wstring(), std::wstring(), foundWindow);
}

void MessageCenterClient::ReportOpenURLResult(const std::wstring& sessionId, int32_t frameId) {
    Send(kActionOpenURLResult, std::wstring(), ResultAttributes(sessionId, frameId));
}

void MessageCenterClient::ReportAutoLoginWebFormResult(const std::wstring& sessionId, int32_t frameId) {
    Send(kActionAutoLoginWebFormResult, std::wstring(), ResultAttributes(sessionId, frameId));
}

void MessageCenterClient::ReportAutoLoginURLResult(const std::wstring& sessionId, int32_t frameId) {
    Send(kActionAutoLoginURLResult, std::wstring(), ResultAttributes(sessionId, frameId));
}
