// The two roles the plug-in instance plays toward the message-center link: the receiver
// that names the window the message center posts to, and the sink of incoming messages.
#pragma once

#include <string>

#include <windows.h>

#include "tinyxml.h"

namespace SE_NOTIFY {

class ReceiverDelegate {
public:
    virtual ~ReceiverDelegate() = default;
    // Qualifier appended ("_" + name) to the message-center window title when looking it up.
    virtual std::wstring GetReceiverName() = 0;
    // The window the message center posts to; also the sender handle of every request.
    virtual HWND GetReceiverWindow() = 0;
};

class IUloSeNotifyEvent {
public:
    virtual ~IUloSeNotifyEvent() = default;
    // One received message: the window that received the announcement, the "Name" of the
    // message's "Action" element, and a handle on the root element (empty when the text did
    // not parse). The document is destroyed right after this returns.
    virtual void OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) = 0;
};

}  // namespace SE_NOTIFY
