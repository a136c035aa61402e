/*
 * Composes the MessageCenter envelope and sends it. Kind numbers map to the plugin name and
 * account-list action. SendRequest locates the window, composes the text, enforces the envelope
 * limit and the sender's unacknowledged-section bound, then passes the bytes to SendSharedBlock.
 * DescribeSendOutcome turns each result into log text.
 */
#include "link/message_center_request.h"

#include <windows.h>

#include "frame/log.h"
#include "link/protocol.h"
#include "link/shared_section.h"
#include "link/transport.h"

namespace {

constexpr char kLogCategory[] = "error";
constexpr char kUnacknowledgedLimitText[] =
    "the message center has not acknowledged earlier requests: request not sent";

}  // namespace

// An unknown kind still yields an envelope, with PluginName=''.
std::wstring PluginNameForKind(int32_t kind) {
    switch (kind) {
    case kKindWebMail: return kPluginNameWebMail;
    case kKindRenren: return kPluginNameRenren;
    case kKindSina: return kPluginNameSina;
    default: return std::wstring();
    }
}

std::wstring AccountListActionForKind(int32_t kind) {
    switch (kind) {
    case kKindWebMail: return kAccountListActionWebMail;
    case kKindRenren: return kAccountListActionRenren;
    case kKindSina: return kAccountListActionSina;
    default: return std::wstring();
    }
}

// Printed signed, so a handle read back from 0x80001234 shows as -2147478988.
std::wstring HandleText(int32_t handle) { return std::to_wstring(static_cast<int64_t>(handle)); }

// Nothing is escaped here: action, extra attributes and data go in verbatim, so callers must
// supply well-formed XML text.
std::wstring ComposeMessage(const MessageCenterRequest& request) {
    std::wstring text = kEnvelopeDeclaration;
    text += kEnvelopeLineBreak;
    text += L"<";
    text += kRootElement;
    text += L">";
    text += kEnvelopeLineBreak;
    text += L"<Sender Handle='" + HandleText(request.senderHandle) + L"' AppName='" + kAppName +
            L"' PluginName='" + PluginNameForKind(request.kind) + L"'/>";
    text += kEnvelopeLineBreak;
    text += L"<Action Name='" + request.action + L"'" + request.extraAttributes + L"/>";
    text += kEnvelopeLineBreak;
    text += request.data;
    text += kEnvelopeLineBreak;
    text += L"</";
    text += kRootElement;
    text += L">";
    return text;
}

const char* DescribeSendOutcome(SendOutcome outcome) {
    switch (outcome) {
    case SendOutcome::Sent: return "sent";
    case SendOutcome::NotRegistered: return "not registered with the message center";
    case SendOutcome::TooLong: return "text too long for the message";
    case SendOutcome::NotXmlText: return "text holds characters a message cannot carry";
    case SendOutcome::NoMessageCenter: return "no message-center window";
    case SendOutcome::TooManyUnacknowledged: return "too many requests not yet acknowledged";
    case SendOutcome::TransportFailed: return "the shared section could not be made or announced";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

SendOutcome SendRequest(const MessageCenterRequest& request) {
    HWND window = FindMessageCenterWindow(request.receiverName);
    // The window is looked up before composing, so no text is built when no message center runs.
    if (!window) return SendOutcome::NoMessageCenter;
    std::wstring text = ComposeMessage(request);
    if (text.size() > kMaxEnvelopeUnits) return SendOutcome::TooLong;
    // Turns the signed handle back into the 32-bit value the section bookkeeping keys on.
    const auto sender = static_cast<uint32_t>(request.senderHandle);
    if (OutstandingSectionCount(sender) >= kMaxUnacknowledgedSections) {
        WriteLog(kLogCategory, kUnacknowledgedLimitText);
        return SendOutcome::TooManyUnacknowledged;
    }
    // The byte count covers the UTF-16 units only, with no terminator: 100 units are sent as 200
    // bytes.
    if (!SendSharedBlock(static_cast<uint32_t>(text.size() * sizeof(wchar_t)), sender, window, text.data()))
        return SendOutcome::TransportFailed;
    return SendOutcome::Sent;
}
