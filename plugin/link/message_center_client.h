// The instance's sender of requests to the message center: one builder per request, each
// composing one MessageCenter envelope and sending it over the shared-memory transport.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "link/notify_interfaces.h"

class MessageCenterClient {
public:
    // Stores the delegate and sends "RegisterNotify" then "RegisterInterface"; nothing
    // happens without a delegate or without a receiver window.
    void Register(SE_NOTIFY::ReceiverDelegate* delegate);

    // The builders below send nothing before a delegate has been registered.
    void ShowAddAccount(HWND parentWindow);
    void ShowOptions(HWND parentWindow);
    void Login(HWND parentWindow, int32_t accountId);
    // foundWindow: the message-center window when the caller has just found it.
    void GetAccountList(HWND foundWindow = nullptr);
    void ReportOpenURLResult(const std::wstring& sessionId, int32_t frameId);
    void ReportAutoLoginWebFormResult(const std::wstring& sessionId, int32_t frameId);
    void ReportAutoLoginURLResult(const std::wstring& sessionId, int32_t frameId);

    SE_NOTIFY::ReceiverDelegate* delegate = nullptr;

private:
    // One request of kind 1 from the stored delegate; false when nothing could be sent
    // (no delegate, or a fragment over the fragment limit or with a character XML cannot hold).
    bool Send(const std::wstring& action, const std::wstring& data, const std::wstring& extraAttributes,
              HWND foundWindow = nullptr);
};
