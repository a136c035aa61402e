// One page's session: the message-center side is the core's MailCenterSession (library, actions,
// registration, routing); this adds the session's own hidden window (where the message center
// posts, and the retry timer) and turns the routing's page calls into events for its page.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "bridge/bridge_server.h"
#include "controller/mail_center_session.h"

class MailSession : public PageSession, public MailCenterSession, private PageCalls {
public:
    explicit MailSession(PageLink link);
    // Kills the retry timer and destroys the hidden window; sections it sent that await their
    // acknowledgement are left to the link, which closes them at the latest when serving stops.
    ~MailSession() override;

    CallAnswer Call(const PageRequest& request) override;

    // SE_NOTIFY::IUloSeNotifyEvent
    void OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // PageCalls: events for this session's page.
    void GetMailInfo(TiXmlHandle root) override;
    void OpenUrl(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                 int32_t openType) override;
    void AutoLoginWebForm(const std::wstring& sessionId, int32_t frameId, int32_t openType,
                          const std::wstring& data) override;
    void AutoLoginURL(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                      int32_t openType, const std::wstring& data) override;
    bool SessionLive() const override { return hiddenWindow != nullptr; }

    EventSink events_;
    StateSink state_;
};
