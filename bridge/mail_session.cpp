/*
 * Connects one page to the message center. The constructor registers a hidden window class once
 * and creates a message-only window, storing the session pointer in the window's user data so the
 * static window procedure can find it. Window messages pass through Guarded to
 * HandleWindowMessage, which runs the retry timer and hands everything else to the transport. Page
 * calls arrive through Call and go to the mail actions or to SendPageAnswer. Notifications for
 * this window return through RouteNotification into the PageCalls overrides, which send them to
 * the page as events with JSON argument arrays.
 */
#include "bridge/mail_session.h"

#include "bridge/json_value.h"
#include "controller/actions_constants.h"
#include "base/guard.h"
#include "base/text_conversion.h"
#include "link/account_records.h"
#include "link/shared_section.h"
#include "link/transport.h"

namespace {

constexpr wchar_t kWindowClass[] = L"ZezoDaduzBridgeSessionWindow";

// The page functions, named as the page defines them.
constexpr char kGetMailInfoEvent[] = "onNpGetMailInfo";
constexpr char kOpenUrlEvent[] = "onNpOpenUrl";
constexpr char kAutoLoginWebFormEvent[] = "onNpAutoLoginWebForm";
constexpr char kAutoLoginURLEvent[] = "onNpAutoLoginURL";

ATOM RegisterSessionWindowClass(WNDPROC procedure) {
    // Kept for the whole process and reused by every session; a failed registration leaves 0, so
    // the next session tries again.
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        atom = RegisterClassExW(&windowClass);
    }
    return atom;
}

// A JSON array of the texts and numbers in order.
class ArgsJson {
public:
    // Wide text is converted to UTF-8, then quoted and escaped by JsonString.
    ArgsJson& Text(const std::wstring& text) { return Raw(JsonString(WideToUtf8(text))); }
    ArgsJson& Number(int32_t number) { return Raw(std::to_string(number)); }
    std::string Done() const { return json_ + "]"; }

private:
    ArgsJson& Raw(const std::string& value) {
        // json_ starts as "[", so a size over 1 means an element is already there and needs a
        // comma; Text(L"a").Number(2).Done() gives ["a",2].
        if (json_.size() > 1) json_ += ',';
        json_ += value;
        return *this;
    }
    std::string json_ = "[";
};

// "ID;Email;NewCount;IconIndex|" per account, nothing escaped, straight from the parsed
// message (missing attributes give empty fields).
std::string AccountListText(TiXmlHandle root) {
    std::string text;
    ForEachAccount(root, [&](const AccountAttributes& account) {
        // Every field but the last is followed by ';' and the last by '|'; with four fields and
        // values 7, a@b, 2 and a missing one this gives "7;a@b;2;|".
        for (size_t i = 0; i < kAccountFieldCount; ++i) {
            if (account.values[i]) text += account.values[i];
            text += i + 1 < kAccountFieldCount ? ';' : '|';
        }
    });
    return text;
}

}  // namespace

MailSession::MailSession(PageLink link) : events_(std::move(link.events)), state_(std::move(link.state)) {
    // Without the class no window is created, and the session has no window of its own.
    if (!RegisterSessionWindowClass(WindowProc)) return;
    // HWND_MESSAGE makes a message-only window: never shown, it only receives messages sent or
    // posted to it.
    hiddenWindow = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    // Messages that arrive before this, during creation, find no session and go to DefWindowProcW.
    if (hiddenWindow) SetWindowLongPtrW(hiddenWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MailSession::~MailSession() {
    if (!hiddenWindow) return;
    HWND window = hiddenWindow;
    // Cleared first so that SessionLive reports false and OnNotifyEvent matches no window while
    // teardown runs.
    hiddenWindow = nullptr;
    KillTimer(window, kRetryTimerId);
    // With the user data cleared, the messages DestroyWindow sends reach DefWindowProcW and not a
    // session being destroyed.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // No acknowledgement can reach a destroyed window: its sections are the link's to close.
    AbandonSentSections(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    DestroyWindow(window);
}

LRESULT CALLBACK MailSession::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Nothing may unwind through the system's dispatch: a notification that cannot be handled
    // (out of memory for a huge list) is dropped.
    return Guarded("bridge session window", LRESULT(0),
                   [&] { return HandleWindowMessage(window, message, wParam, lParam); });
}

LRESULT MailSession::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null before the constructor stores the session and again after the destructor clears it.
    auto* session = reinterpret_cast<MailSession*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!session) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_TIMER && wParam == kRetryTimerId) {
        // The page's next call will be sent; its immediate answer should say so.
        if (session->EnsureMessageCenter(false) && session->state_) session->state_(true);
        // Killing the timer after its first tick turns each arming into one retry.
        KillTimer(window, kRetryTimerId);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Messages the transport takes are answered with 0, and the rest go to DefWindowProcW.
    if (HandleTransportMessage(message, wParam, session, window, lParam)) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

CallAnswer MailSession::Call(const PageRequest& request) {
    // True only when SendPageAnswer reports the answer went out.
    const auto answered = [&](PageAnswer answer) {
        return SendPageAnswer(answer, request.sessionId, request.frameId) == SendOutcome::Sent;
    };
    bool sent = false;
    switch (request.method) {
    case PageMethod::MailAddAccout: sent = MailAddAccout() == kActionSent; break;
    case PageMethod::MailSetting: sent = MailSetting() == kActionSent; break;
    case PageMethod::MailGetInfos: sent = MailGetInfos(request.forced) == kActionSent; break;
    case PageMethod::MailRead: sent = MailRead(request.accountId) == kActionSent; break;
    case PageMethod::SendOpenUrlResult: sent = answered(PageAnswer::OpenUrl); break;
    case PageMethod::SendAutoLoginWebFormResult: sent = answered(PageAnswer::AutoLoginWebForm); break;
    case PageMethod::SendAutoLoginURLResult: sent = answered(PageAnswer::AutoLoginURL); break;
    }
    CallAnswer answer;
    // Both fields follow sent, so a call that could not be sent reads as unreachable with a false
    // result.
    answer.result = sent;
    answer.reachable = sent;
    return answer;
}

void MailSession::OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) {
    // Notifications for another window, or arriving after the destructor cleared hiddenWindow, are
    // ignored.
    if (window != hiddenWindow) return;
    RouteNotification(actionName, root, *this);
}

void MailSession::GetMailInfo(TiXmlHandle root) {
    // The whole account list goes to the page as one string argument, for example ["7;a@b;2;0|"].
    events_(kGetMailInfoEvent, "[" + JsonString(AccountListText(root)) + "]");
}

void MailSession::OpenUrl(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                          int32_t openType) {
    events_(kOpenUrlEvent, ArgsJson().Text(url).Text(sessionId).Number(frameId).Number(openType).Done());
}

void MailSession::AutoLoginWebForm(const std::wstring& sessionId, int32_t frameId, int32_t openType,
                                   const std::wstring& data) {
    events_(kAutoLoginWebFormEvent, ArgsJson().Text(sessionId).Number(frameId).Number(openType).Text(data).Done());
}

void MailSession::AutoLoginURL(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                               int32_t openType, const std::wstring& data) {
    events_(kAutoLoginURLEvent,
            ArgsJson().Text(url).Text(sessionId).Number(frameId).Number(openType).Text(data).Done());
}
