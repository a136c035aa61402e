#include "stand_in.h"

#include <cstdio>
#include <cstdlib>

#include "link/shared_block.h"

#include "control.h"
#include "frame/text_conversion.h"
#include "link/protocol.h"
#include "link/received_message.h"
#include "link/shared_section.h"
#include "transcript.h"

namespace {

constexpr wchar_t kWindowClass[] = L"ZezoMessageCenterStandIn";
constexpr UINT_PTR kLifetimeTimer = 1;

// Create sets this, and the window procedure has no other way to reach the object, so only one
// instance per process can handle messages.
MessageCenterStandIn* g_standIn = nullptr;

LRESULT CALLBACK StandInWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_standIn && g_standIn->window() == window) return g_standIn->HandleMessage(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window named by the message's "Sender"/"Handle", when it is a window.
HWND SenderWindow(TiXmlHandle root) {
    TiXmlElement* sender = root.FirstChild(kSenderElement).ToElement();
    const char* handle = sender ? sender->Attribute(kHandleAttribute) : nullptr;
    if (!handle) return nullptr;
    // Parsed as 64-bit and cut to 32 bits, so a negative text such as "-2" becomes 0xFFFFFFFE. A
    // text with no number gives 0, which IsWindow rejects.
    auto value = static_cast<uint32_t>(std::strtoll(handle, nullptr, 10));
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
    // A stale or non-window handle yields null, so neither registration nor the account-list
    // answer can target it.
    return IsWindow(window) ? window : nullptr;
}

// The section handle a block this process sent carries in its header (word 1); 0 when the
// section cannot be read back.
uint32_t SentSectionHandle(uint32_t sectionNumber) {
    uint32_t handle = 0;
    // Reopens by name a section this process has just created and maps only its header, because
    // the record callback is given nothing but the section number.
    HANDLE section = OpenFileMappingW(FILE_MAP_READ, FALSE, FormatSectionName(sectionNumber).c_str());
    if (!section) return 0;
    if (const void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, kBlockHeaderSize)) {
        BlockHeader header;
        if (ReadBlockHeader(view, kBlockHeaderSize, header)) handle = header.senderSectionHandle;
        UnmapViewOfFile(view);
    }
    CloseHandle(section);
    return handle;
}

void Print(const std::wstring& text) {
    // Output goes out as UTF-8 and is flushed at once, so whoever reads the console sees each line
    // as it happens.
    std::printf("message-center: %s\n", WideToUtf8(text).c_str());
    std::fflush(stdout);
}

}  // namespace

MessageCenterStandIn::MessageCenterStandIn(std::wstring transcriptPath, std::optional<std::wstring> accountsPath)
    : transcriptPath_(std::move(transcriptPath)), accountsPath_(std::move(accountsPath)) {}

bool MessageCenterStandIn::Create(unsigned lifetimeSeconds) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = StandInWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);
    // Set before CreateWindowExW so that messages arriving as soon as window_ is known reach
    // HandleMessage.
    g_standIn = this;
    window_ = CreateWindowExW(0, kWindowClass, kMessageCenterTitle, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, windowClass.hInstance, nullptr);
    if (!window_) return false;
    // The timer runs in milliseconds: the default 600 s arms a 600000 ms timer, and when it fires
    // the window is destroyed.
    SetTimer(window_, kLifetimeTimer, lifetimeSeconds * 1000, nullptr);
    return true;
}

LRESULT MessageCenterStandIn::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kDataReadyMessage:
        // lParam carries the section number; wParam is not used for this message.
        Receive(static_cast<uint32_t>(lParam));
        return 0;
    case kAcknowledgeMessage:
        // A line is logged only when the sent-section bookkeeping accepts the handle in wParam;
        // any other acknowledgement is dropped without a line.
        if (AcknowledgeSentSection(wParam)) RecordAcknowledgement(static_cast<uint32_t>(wParam));
        return 0;
    case WM_COPYDATA:
        // The returned value goes back to the invocation that sent the command, as the result of
        // its SendMessage call.
        return Control(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_TIMER:
        // Other timer IDs are left to DefWindowProcW.
        if (wParam != kLifetimeTimer) break;
        Print(L"lifetime over, exiting");
        // DestroyWindow leads to WM_DESTROY, whose PostQuitMessage ends the thread's message loop.
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void MessageCenterStandIn::Receive(uint32_t sectionNumber) {
    // The delay comes before the block is opened, so for that long the sender sees the block
    // neither read nor acknowledged.
    if (faults_.delayMs) Sleep(faults_.delayMs);
    SharedBlockReader block(sectionNumber);
    TranscriptEntry entry;
    // An unreadable block is still logged, with whatever header values the reader has. It is also
    // still acknowledged below, unless acknowledgements are turned off.
    entry.kind = block.hasPayload() ? kTranscriptReceived : kTranscriptUnreadable;
    entry.sectionNumber = static_cast<int32_t>(sectionNumber);
    entry.window = block.header().senderWindow;
    entry.sectionSize = block.sectionSize();
    entry.payloadLength = block.header().payloadLength;
    entry.text = block.text();
    AppendTranscript(transcriptPath_, entry);

    if (block.hasPayload()) {
        ReceivedMessage received(block.text());
        const std::wstring& action = received.actionName();
        Print(L"received " + (action.empty() ? std::wstring(L"(no action)") : action));
        // ExitProcess skips both the answer and the acknowledgement, but the transcript line above
        // is already written, so a test can still see what arrived.
        if (!faults_.exitOn.empty() && action == faults_.exitOn) {
            Print(L"ending on " + action + L" without acknowledging it");
            ExitProcess(0);
        }
        HWND sender = SenderWindow(received.root());
        // Only these two actions set the target for --send, and a later registration replaces an
        // earlier one.
        if (sender && (action == kActionRegisterNotify || action == kActionRegisterInterface)) registered_ = sender;
        if (action == kAccountListActionWebMail) {
            // Without a valid sender the answer goes to the last registered window; with neither,
            // it is dropped. The accounts file is read again for each request.
            HWND target = sender ? sender : registered_;
            Notification answer;
            answer.name = kActionAccountListResult;
            answer.accounts = Accounts(accountsPath_);
            // The answer is posted before the request itself is acknowledged.
            if (target) Send(target, answer);
        }
    }
    if (faults_.neverAcknowledge) return;
    block.Acknowledge();
}

LRESULT MessageCenterStandIn::Control(const COPYDATASTRUCT* copy) {
    // Rejects a wrong tag, an odd byte count that cannot hold whole UTF-16 units, and a nonzero
    // count with no data pointer.
    if (!copy || copy->dwData != kControlTag || (copy->cbData % sizeof(wchar_t)) != 0 ||
        (copy->cbData && !copy->lpData))
        return kControlBadCommand;
    StandInOptions command = ParseOptions(
        UnpackArguments(static_cast<const wchar_t*>(copy->lpData), copy->cbData / sizeof(wchar_t)));
    if (command.command == StandInCommand::Quit) {
        Print(L"asked to quit");
        // The message is posted rather than the window being destroyed here, so the result reaches
        // the sending process first; default WM_CLOSE handling then destroys the window.
        PostMessageW(window_, WM_CLOSE, 0, 0);
        return kControlDone;
    }
    // Help, Serve and a --send with an empty name all count as not understood.
    if (command.command != StandInCommand::Send || command.name.empty()) return kControlBadCommand;
    // The registered window may have closed since it registered, which IsWindow catches.
    if (!registered_ || !IsWindow(registered_)) return kControlNoSender;

    Notification notification;
    notification.name = command.name;
    notification.sessionId = command.sessionId;
    notification.url = command.url;
    notification.frameId = command.frameId;
    notification.openType = command.openType;
    notification.data = command.data;
    // A --accounts given with the command wins over the path this instance was started with.
    // Without one, only names for which CarriesAccountList holds get the list.
    if (command.accountsPath || CarriesAccountList(command.name))
        notification.accounts = Accounts(command.accountsPath ? command.accountsPath : accountsPath_);
    return Send(registered_, notification) ? kControlDone : kControlSendFailed;
}

bool MessageCenterStandIn::Send(HWND target, const Notification& notification) {
    // The sender handle written into the document is the window handle cut to 32 bits and
    // reinterpreted as signed.
    const auto self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_));
    std::wstring text = ComposeNotification(notification, static_cast<int32_t>(self));
    // Counts UTF-16 bytes without a terminator. For example, a 100-character document gives 200
    // bytes and a logged section size of 200 plus kBlockHeaderSize.
    const auto bytes = static_cast<uint32_t>(text.size() * sizeof(wchar_t));
    // Recorded before the announcement: the receiver may look at the transcript as soon as
    // it has the block.
    auto record = [&](uint32_t number) {
        TranscriptEntry entry;
        entry.kind = kTranscriptSent;
        entry.sectionNumber = static_cast<int32_t>(number);
        entry.window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target));
        entry.sectionSize = bytes + kBlockHeaderSize;
        entry.payloadLength = bytes;
        entry.text = text;
        AppendTranscript(transcriptPath_, entry);
        // The acknowledgement will name the section by the handle in its header.
        sentSections_[SentSectionHandle(number)] = static_cast<int32_t>(number);
    };
    // On failure nothing is printed and false is returned. Control reports this as
    // kControlSendFailed, while the account-list answer ignores it.
    if (!PostSharedBlock(bytes, self, target, text.data(), nullptr, record)) return false;
    Print(L"sent " + notification.name);
    return true;
}

void MessageCenterStandIn::RecordAcknowledgement(uint32_t handle) {
    TranscriptEntry entry;
    entry.kind = kTranscriptAcknowledged;
    // An unknown handle still produces an acknowledged line, with the section number left at
    // TranscriptEntry's default. A known handle is erased, so each sent section is matched only
    // once.
    auto found = sentSections_.find(handle);
    if (found != sentSections_.end()) {
        entry.sectionNumber = found->second;
        sentSections_.erase(found);
    }
    AppendTranscript(transcriptPath_, entry);
}

std::vector<StandInAccount> MessageCenterStandIn::Accounts(const std::optional<std::wstring>& path) const {
    // Starting from the samples means that with no path the samples are what is reported.
    std::vector<StandInAccount> accounts = DefaultAccounts();
    // A failed load is reported but not fatal; which accounts remain after it depends on
    // LoadAccounts.
    if (path && !LoadAccounts(*path, accounts)) Print(L"cannot read accounts file " + *path + L", using the samples");
    return accounts;
}
