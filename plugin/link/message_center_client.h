// The instance's sender of requests to the message center: one builder per request, each
// composing one MessageCenter envelope and sending it over the shared-memory transport.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "link/message_center_request.h"
#include "link/notify_interfaces.h"

class MessageCenterClient {
public:
    // Stores the delegate and sends "RegisterNotify" then "RegisterInterface"; nothing
    // happens without a delegate or without a receiver window. True when both were handed
    // over to the message center.
    bool Register(SE_NOTIFY::ReceiverDelegate* delegate);

    // The builders below send nothing before a delegate has been registered. Each tells
    // what became of its request.
    SendOutcome ShowAddAccount(HWND parentWindow);
    SendOutcome ShowOptions(HWND parentWindow);
    SendOutcome Login(HWND parentWindow, int32_t accountId);
    SendOutcome GetAccountList();
    SendOutcome ReportOpenURLResult(const std::wstring& sessionId, int32_t frameId);
    SendOutcome ReportAutoLoginWebFormResult(const std::wstring& sessionId, int32_t frameId);
    SendOutcome ReportAutoLoginURLResult(const std::wstring& sessionId, int32_t frameId);

    SE_NOTIFY::ReceiverDelegate* delegate = nullptr;

private:
    // One request of kind 1 from the stored delegate: refused without a delegate, or with a
    // fragment over the fragment limit or holding a character XML cannot hold.
    SendOutcome Send(const std::wstring& action, const std::wstring& data, const std::wstring& extraAttributes);
};
