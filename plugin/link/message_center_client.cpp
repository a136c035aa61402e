/*
 * Builds each request to the message center and hands it to SendRequest. Register stores the
 * receiver delegate that every later request needs, then sends two fixed registration requests.
 * Each public builder formats its own data fragment or extra attributes and goes through Send.
 * Send checks fragment length and XML-safe characters, then fills a fresh MessageCenterRequest of
 * kind kKindWebMail from the delegate's name and window.
 */
#include "link/message_center_client.h"

#include "link/message_center_request.h"
#include "link/protocol.h"
#include "link/xml_text.h"

namespace {

// Keeps only the low 32 bits of the handle and reads them as signed, so 0x80001234 becomes
// -2147478988.
int32_t HandleValue(HWND window) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
}

// For a parent window 0x000A0B0C this yields <Data ParentHandle="658188"/>.
std::wstring ParentHandleData(HWND parentWindow) {
    return L"<Data ParentHandle=\"" + HandleText(HandleValue(parentWindow)) + L"\"/>";
}

// " SessionID='…' FrameID='…'", the session id escaped so that any value arrives intact.
std::wstring ResultAttributes(const std::wstring& sessionId, int32_t frameId) {
    return L" SessionID='" + EscapeXml(sessionId) + L"' FrameID='" + std::to_wstring(frameId) + L"'";
}

}  // namespace

bool MessageCenterClient::Register(SE_NOTIFY::ReceiverDelegate* newDelegate) {
    // A refused call leaves any previously stored delegate in place.
    if (!newDelegate || !newDelegate->GetReceiverWindow()) return false;
    delegate = newDelegate;
    MessageCenterRequest request(delegate->GetReceiverName(), HandleValue(delegate->GetReceiverWindow()));
    request.kind = kKindWebMail;
    request.action = kActionRegisterNotify;
    request.data = kRegisterNotifyData;
    // Both outcomes are taken before they are combined, so "RegisterInterface" goes out even when
    // "RegisterNotify" failed.
    const bool notifySent = SendRequest(request) == SendOutcome::Sent;
    // The same request object is reused; only action, data and the SessionID attribute change for
    // the second send.
    request.action = kActionRegisterInterface;
    request.data = kRegisterInterfaceData;
    request.extraAttributes = std::wstring(L" SessionID='") + kRegisterSessionId + L"'";
    const bool interfaceSent = SendRequest(request) == SendOutcome::Sent;
    return notifySent && interfaceSent;
}

SendOutcome MessageCenterClient::Send(const std::wstring& action, const std::wstring& data,
                                      const std::wstring& extraAttributes) {
    // Before any Register there is no window to name as sender.
    if (!delegate) return SendOutcome::NotRegistered;
    // A fragment longer than the limit would only go out cut, that is with a wrong value.
    if (data.size() > kMaxFragmentUnits || extraAttributes.size() > kMaxFragmentUnits) return SendOutcome::TooLong;
    // A character that no XML document may hold (a page's session id can carry any) would
    // make the whole message malformed for the message center.
    if (!XmlCanCarry(data) || !XmlCanCarry(extraAttributes)) return SendOutcome::NotXmlText;
    // Receiver name and window are read from the delegate anew on every send, not cached.
    MessageCenterRequest request(delegate->GetReceiverName(), HandleValue(delegate->GetReceiverWindow()));
    request.kind = kKindWebMail;
    request.action = action;
    request.data = data;
    request.extraAttributes = extraAttributes;
    return SendRequest(request);
}

SendOutcome MessageCenterClient::ShowAddAccount(HWND parentWindow) {
    return Send(kActionShowAddAccount, ParentHandleData(parentWindow), std::wstring());
}

SendOutcome MessageCenterClient::ShowOptions(HWND parentWindow) {
    return Send(kActionShowOptions, ParentHandleData(parentWindow), std::wstring());
}

// The account id is printed as plain decimal and needs no escaping.
SendOutcome MessageCenterClient::Login(HWND parentWindow, int32_t accountId) {
    return Send(kActionLogin,
         L"<Data AccountID=\"" + std::to_wstring(accountId) + L"\" ParentHandle=\"" +
             HandleText(HandleValue(parentWindow)) + L"\"/>",
         std::wstring());
}

SendOutcome MessageCenterClient::GetAccountList() {
    // For kKindWebMail this selects "Mail_GetAccountList"; the data fragment is empty, leaving an
    // empty line in the envelope.
    return Send(AccountListActionForKind(kKindWebMail), std::wstring(), std::wstring());
}

SendOutcome MessageCenterClient::ReportOpenURLResult(const std::wstring& sessionId, int32_t frameId) {
    // The result travels only in the Action element's attributes; the Length and character checks
    // in Send apply to the escaped form.
    return Send(kActionOpenURLResult, std::wstring(), ResultAttributes(sessionId, frameId));
}

SendOutcome MessageCenterClient::ReportAutoLoginWebFormResult(const std::wstring& sessionId, int32_t frameId) {
    return Send(kActionAutoLoginWebFormResult, std::wstring(), ResultAttributes(sessionId, frameId));
}

SendOutcome MessageCenterClient::ReportAutoLoginURLResult(const std::wstring& sessionId, int32_t frameId) {
    return Send(kActionAutoLoginURLResult, std::wstring(), ResultAttributes(sessionId, frameId));
}
