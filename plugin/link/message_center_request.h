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

// What became of a request: handed over to the message center, or why not.
enum class SendOutcome {
    Sent,
    NotRegistered,           // no receiver delegate yet: no window to name as sender
    TooLong,                 // a fragment or the envelope over its limit
    NotXmlText,              // a character that no XML document may hold
    NoMessageCenter,         // no message-center window
    TooManyUnacknowledged,   // the sender window's unacknowledged sections at their bound
    TransportFailed,         // the section could not be made or announced
};

// A short English reason for the log; "sent" for Sent.
const char* DescribeSendOutcome(SendOutcome outcome);

// Finds the message-center window and sends the composed envelope to it. Nothing is sent
// without a window, when the envelope is longer than the envelope limit (a cut envelope
// would not be well-formed), or while the sender window has kMaxUnacknowledgedSections
// sections unacknowledged (logged).
SendOutcome SendRequest(const MessageCenterRequest& request);
