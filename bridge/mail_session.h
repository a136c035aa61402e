// One page's session with the message center: its own hidden window (where the message center
// posts, and the retry timer), its own notification-library binding and message-center client.
// Notifications become events for that page only.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "bridge/bridge_server.h"
#include "controller/notify_library_api.h"
#include "link/message_center_client.h"
#include "link/notify_interfaces.h"

class MailSession : public PageSession,
                    public SE_NOTIFY::ReceiverDelegate,
                    public SE_NOTIFY::IUloSeNotifyEvent {
public:
    explicit MailSession(PageLink link);
    // Kills the retry timer and retires the hidden window: it stays only while sections that
    // this process sent still await their acknowledgement, which it takes (and closes the
    // section) without passing anything on; notifications reaching it are read and
    // acknowledged, and dropped.
    ~MailSession() override;
    MailSession(const MailSession&) = delete;
    MailSession& operator=(const MailSession&) = delete;

    // Destroys every retired window now (when the bridge stops serving).
    static void DestroyRetiredWindows();
    static size_t RetiredWindowCount();

    CallAnswer Call(const PageRequest& request) override;

    // SE_NOTIFY::ReceiverDelegate
    std::wstring GetReceiverName() override { return std::wstring(); }
    HWND GetReceiverWindow() override { return hiddenWindow_; }

    // SE_NOTIFY::IUloSeNotifyEvent
    void OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) override;

    HWND hiddenWindow() const { return hiddenWindow_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    bool LoadNotifyLibrary();
    // Finds the message center (registering with a window new to the session), or asks the
    // library to start it and arms the one retry; null when it is not there now.
    HWND EnsureMessageCenter(bool forced);
    HWND LookForMessageCenter();
    HWND GetInfos(bool forced);

    EventSink events_;
    StateSink state_;
    HWND hiddenWindow_ = nullptr;
    HMODULE notifyLibrary_ = nullptr;
    LoadNotifyExeFunc loadNotifyExe_ = nullptr;
    GetNotifyExeWndFunc getNotifyExeWnd_ = nullptr;
    MessageCenterClient client_;
    HWND lastMessageCenterWindow_ = nullptr;
};
