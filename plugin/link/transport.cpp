#include "link/transport.h"

#include "frame/guard.h"
#include "link/protocol.h"
#include "link/received_message.h"
#include "link/shared_section.h"

bool SendSharedBlock(uint32_t byteCount, uint32_t senderWindow, HWND targetWindow, const void* data) {
    return PostSharedBlock(byteCount, senderWindow, targetWindow, data);
}

HWND FindMessageCenterWindow(const std::wstring& suffix) {
    std::wstring title = kMessageCenterTitle;
    if (!suffix.empty()) title += L"_" + suffix;
    return FindWindowW(nullptr, title.c_str());
}

bool HandleTransportMessage(UINT message, WPARAM wParam, SE_NOTIFY::IUloSeNotifyEvent* sink,
                            HWND window, LPARAM lParam) {
    if (message == kAcknowledgeMessage) {
        AcknowledgeSentSection(wParam);
        return true;
    }
    if (message != kDataReadyMessage) return false;

    SharedBlockReader block(static_cast<uint32_t>(lParam));
    if (block.hasPayload() && sink) {
        // A block whose handling fails (memory ran out while parsing it or while the page
        // handled it) is logged and dropped; it is still acknowledged below.
        Guarded("received block", [&] {
            // A text that is too deep or not well-formed reaches the sink as an empty root
            // and an empty action name.
            ReceivedMessage received(block.payload(), block.payloadLength());
            // Everything the message holds is in the document now: the view goes before the
            // page's part of the work begins.
            block.Release();
            sink->OnNotifyEvent(window, received.actionName(), received.root());
        });
    }
    // Requests sent while the sink ran have left by now: the acknowledgement comes last.
    block.Acknowledge();
    return true;
}
