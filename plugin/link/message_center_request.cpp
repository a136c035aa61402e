#include "link/message_center_request.h"

#include <windows.h>

#include "link/protocol.h"
#include "link/transport.h"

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

std::wstring HandleText(int32_t handle) { return std::to_wstring(static_cast<int64_t>(handle)); }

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

void SendRequest(const MessageCenterRequest& request, HWND foundWindow) {
    HWND window = foundWindow ? foundWindow : FindMessageCenterWindow(request.receiverName);
    std::wstring text = ComposeMessage(request);
    if (!window || text.size() > kMaxEnvelopeUnits) return;
    SendSharedBlock(static_cast<uint32_t>(text.size() * sizeof(wchar_t)),
                    static_cast<uint32_t>(request.senderHandle), window, text.data());
}
