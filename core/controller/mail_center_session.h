// One page's side of the message center, without any browser interface: the notification
// library (loaded and trust-checked), finding or starting the message center with its launch
// throttle and one retry, registration, the four page-requested actions and the page's
// answers, and the routing of notifications. A front end (the NPAPI plug-in instance, a bridge
// session) owns the hidden window whose handle it keeps here, and turns the page calls of the
// routing into its own kind of page call.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "controller/notify_library_api.h"
#include "link/message_center_client.h"
#include "link/notify_interfaces.h"

// The page functions a notification may call, as the front end makes them.
class PageCalls {
public:
    virtual ~PageCalls() = default;
    // The accounts of the message whose root is given ("Account" elements under "Data").
    virtual void GetMailInfo(TiXmlHandle root) = 0;
    virtual void OpenUrl(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                         int32_t openType) = 0;
    virtual void AutoLoginWebForm(const std::wstring& sessionId, int32_t frameId, int32_t openType,
                                  const std::wstring& data) = 0;
    virtual void AutoLoginURL(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                              int32_t openType, const std::wstring& data) = 0;
    // False once page script, called from here, has ended the session: nothing more may be
    // sent for it.
    virtual bool SessionLive() const = 0;
};

// The page's answers to navigation requests.
enum class PageAnswer { OpenUrl, AutoLoginWebForm, AutoLoginURL };

class MailCenterSession : public SE_NOTIFY::ReceiverDelegate, public SE_NOTIFY::IUloSeNotifyEvent {
public:
    MailCenterSession() = default;
    ~MailCenterSession() override = default;
    MailCenterSession(const MailCenterSession&) = delete;
    MailCenterSession& operator=(const MailCenterSession&) = delete;

    // SE_NOTIFY::ReceiverDelegate
    std::wstring GetReceiverName() override { return std::wstring(); }
    HWND GetReceiverWindow() override { return hiddenWindow; }

    // The library beside the module, bound once; false while it cannot be used.
    bool LoadNotifyLibrary();
    // The message-center window, registering with one new to the session; or null, after
    // asking the library to start it (throttled unless forced) and arming the one retry.
    virtual HWND EnsureMessageCenter(bool forced);
    // Each answers 0 (request sent) or 256 (message center not reachable, nothing sent).
    virtual uint16_t MailAddAccout();
    virtual uint16_t MailSetting();
    virtual uint16_t MailGetInfos(bool forced);
    virtual uint16_t MailRead(int32_t accountId);
    // Hands the page's answer to the message center when it runs (NoMessageCenter when it does
    // not: the answer is then dropped, not kept for later).
    SendOutcome SendPageAnswer(PageAnswer answer, const std::wstring& sessionId, int32_t frameId);

    // Routes one notification by its action name: page calls through page, requests of its own.
    void RouteNotification(const std::wstring& actionName, TiXmlHandle root, PageCalls& page);

    HWND hiddenWindow = nullptr;
    HMODULE notifyLibrary = nullptr;
    LoadNotifyExeFunc loadNotifyExe = nullptr;
    GetNotifyExeWndFunc getNotifyExeWnd = nullptr;
    MessageCenterClient client;
    HWND lastMessageCenterWindow = nullptr;
};
