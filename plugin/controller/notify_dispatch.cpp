// The routing of the message center's notifications: account lists and navigation requests
// go to the page's functions, account changes and restarts make the plug-in fetch the list
// or register again.
#include <string>

#include "controller/message_number.h"
#include "frame/browser_funcs.h"
#include "frame/zezo_daduz_plugin.h"
#include "link/message_readers.h"
#include "script/page_callbacks.h"
#include "script/zezo_daduz_script_object.h"

namespace {

// Fields of a notification's "Action" element.
constexpr char kUrlAttribute[] = "URL";
constexpr char kFrameIdAttribute[] = "FrameID";
constexpr char kOpenTypeAttribute[] = "OpenType";

// The session of the plug-in's own registration: a notification answering it also asks for
// the account list.
constexpr wchar_t kInitSession[] = L"init";

constexpr int32_t kDefaultFrameId = 0;    // when "FrameID" is empty
constexpr int32_t kDefaultOpenType = 1;   // when "OpenType" is empty

// The handling of one notification. It holds a reference on the page's object throughout:
// page script run from here may tear the instance down and drop every other reference.
class Notification {
public:
    Notification(ZezoDaduzPlugin* plugin, HWND window, TiXmlHandle root)
        : plugin_(plugin), window_(window), object_(plugin->scriptObject), root_(root) {
        NPN_RetainObject(object_);
    }
    ~Notification() { NPN_ReleaseObject(object_); }
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    // False once the instance has been torn down (by page script, during a page call):
    // nothing more may be sent for it.
    bool InstanceLive() const {
        return plugin_->scriptObject == object_ && plugin_->hiddenWindow == window_;
    }

    std::wstring Field(const char* attribute) const { return ReadActionAttribute(root_, attribute); }
    int32_t FrameId() const { return ParseMessageNumber(Field(kFrameIdAttribute), kDefaultFrameId); }
    int32_t OpenType() const { return ParseMessageNumber(Field(kOpenTypeAttribute), kDefaultOpenType); }

    void FetchAccountList() { plugin_->client.GetAccountList(); }
    // lastMessageCenterWindow stays as it is: the message center kept its window.
    void RegisterAgain() { plugin_->client.Register(plugin_); }
    // The list goes to the page straight from the parsed message: no records are made.
    void DeliverAccountList() { CallGetMailInfo(object_, root_); }
    void OpenUrl() {
        CallOpenUrl(object_, Field(kUrlAttribute), Field(kSessionIdAttribute), FrameId(), OpenType());
    }
    void AutoLoginWebForm() {
        const std::wstring data = ReadDataText(root_);
        if (data.empty()) return;
        CallAutoLoginWebForm(object_, Field(kSessionIdAttribute), FrameId(), OpenType(), data);
    }
    void AutoLoginURL() {
        const std::wstring data = ReadDataText(root_);
        if (data.empty()) return;
        CallAutoLoginURL(object_, Field(kUrlAttribute), Field(kSessionIdAttribute), FrameId(),
                         OpenType(), data);
    }
    void Nothing() {}

private:
    ZezoDaduzPlugin* plugin_;
    HWND window_;
    ZezoDaduzScriptObject* object_;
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

void ZezoDaduzPlugin::OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) {
    if (!root.ToNode()) return;
    // This instance's own hidden window names this instance; only another window needs the
    // property looked up.
    ZezoDaduzPlugin* plugin = window && window == hiddenWindow ? this : FromWindow(window);
    if (!plugin || !plugin->window || !plugin->scriptObject) return;

    Notification notification(plugin, window, root);
    const bool initSession = notification.Field(kSessionIdAttribute) == kInitSession;
    const Route& route = RouteFor(actionName);
    (notification.*route.handle)();
    if (route.initStep && initSession && notification.InstanceLive()) plugin->client.GetAccountList();
}
