// The routing of the message center's notifications: account lists and navigation requests
// go to the page's functions, account changes and restarts make the session fetch the list
// or register again.
#include <string>

#include "controller/mail_center_session.h"
#include "controller/message_number.h"
#include "link/message_readers.h"

namespace {

// Fields of a notification's "Action" element.
constexpr char kSessionIdAttribute[] = "SessionID";
constexpr char kUrlAttribute[] = "URL";
constexpr char kFrameIdAttribute[] = "FrameID";
constexpr char kOpenTypeAttribute[] = "OpenType";

// The session of the plug-in's own registration: a notification answering it also asks for
// the account list.
constexpr wchar_t kInitSession[] = L"init";

constexpr int32_t kDefaultFrameId = 0;    // when "FrameID" is empty
constexpr int32_t kDefaultOpenType = 1;   // when "OpenType" is empty

// The handling of one notification.
class Notification {
public:
    Notification(MailCenterSession* session, PageCalls& page, TiXmlHandle root)
        : session_(session), page_(page), root_(root) {}
    ~Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    std::wstring Field(const char* attribute) const { return ReadActionAttribute(root_, attribute); }
    int32_t FrameId() const { return ParseMessageNumber(Field(kFrameIdAttribute), kDefaultFrameId); }
    int32_t OpenType() const { return ParseMessageNumber(Field(kOpenTypeAttribute), kDefaultOpenType); }

    void FetchAccountList() { session_->client.GetAccountList(); }
    // lastMessageCenterWindow stays as it is: the message center kept its window.
    void RegisterAgain() { session_->client.Register(session_); }
    // The list goes to the page straight from the parsed message: no records are made.
    void DeliverAccountList() { page_.GetMailInfo(root_); }
    void OpenUrl() { page_.OpenUrl(Field(kUrlAttribute), Field(kSessionIdAttribute), FrameId(), OpenType()); }
    void AutoLoginWebForm() {
        const std::wstring data = ReadDataText(root_);
        if (data.empty()) return;
        page_.AutoLoginWebForm(Field(kSessionIdAttribute), FrameId(), OpenType(), data);
    }
    void AutoLoginURL() {
        const std::wstring data = ReadDataText(root_);
        if (data.empty()) return;
        page_.AutoLoginURL(Field(kUrlAttribute), Field(kSessionIdAttribute), FrameId(), OpenType(), data);
    }
    void Nothing() {}

private:
    MailCenterSession* session_;
    PageCalls& page_;
    TiXmlHandle root_;
};

struct Route {
    const wchar_t* actionName;          // compared exactly, letter case included
    void (Notification::*handle)();
    bool initStep;                      // false: the row never asks for the list on "init"
};

// First match wins; a name matching no row is handled as kOtherAction.
const Route kRoutes[] = {
    {L"OnSysDBReload",             &Notification::FetchAccountList,   false},
    {L"OnSysRestart",              &Notification::RegisterAgain,      true},
    {L"OnMailAccountChanged",      &Notification::FetchAccountList,   false},
    {L"Mail_GetAccountListResult", &Notification::DeliverAccountList, true},
    {L"OnMailReceived",            &Notification::DeliverAccountList, true},
    {L"OpenURL",                   &Notification::OpenUrl,            true},
    {L"SetCookie",                 &Notification::Nothing,            true},
    {L"AutoLoginWebForm",          &Notification::AutoLoginWebForm,   true},
    {L"AutoLoginURL",              &Notification::AutoLoginURL,       true},
};
const Route kOtherAction = {L"", &Notification::Nothing, true};

const Route& RouteFor(const std::wstring& actionName) {
    for (const Route& route : kRoutes)
        if (actionName == route.actionName) return route;
    return kOtherAction;
}

}  // namespace

void MailCenterSession::RouteNotification(const std::wstring& actionName, TiXmlHandle root, PageCalls& page) {
    if (!root.ToNode()) return;
    Notification notification(this, page, root);
    const bool initSession = notification.Field(kSessionIdAttribute) == kInitSession;
    const Route& route = RouteFor(actionName);
    (notification.*route.handle)();
    if (route.initStep && initSession && page.SessionLive()) client.GetAccountList();
}
