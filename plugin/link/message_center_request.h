// One request to the message center, composed into the MessageCenter envelope and sent over
// the shared-memory transport.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

struct MessageCenterRequest {
    MessageCenterRequest(const std::wstring& receiverName, int32_t senderHandle)
        : receiverName(receiverName), senderHandle(senderHandle) {}

    std::wstring receiverName;     // title suffix of the message-center window
    int32_t senderHandle;          // the window the message center answers to
    int32_t kind = 0;              // selects "PluginName" and the account-list action
    std::wstring action;           // "Name" of "Action"
    std::wstring data;             // an XML fragment on its own line, or empty
    std::wstring extraAttributes;  // placed right after "Name"; begins with its own space
};

// "PluginName" for a kind (empty for an unknown kind).
std::wstring PluginNameForKind(int32_t kind);
// The account-list action for a kind (empty for an unknown kind).
std::wstring AccountListActionForKind(int32_t kind);

// A window handle as the envelope prints it: sign-extended from 32 bits.
std::wstring HandleText(int32_t handle);

// The whole envelope text; never cut (SendRequest refuses one that is too long).
std::wstring ComposeMessage(const MessageCenterRequest& request);

// Finds the message-center window and sends the composed envelope to it. Nothing is sent
// without a window, or when the envelope is longer than the envelope limit: a cut envelope
// would not be well-formed. A caller that has just found the window may name it, which
// spares a second search (a window gone since then makes the announcement fail, and nothing
// is left open).
void SendRequest(const MessageCenterRequest& request, HWND foundWindow = nullptr);
