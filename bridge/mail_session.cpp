#include "bridge/mail_session.h"

#include <climits>
#include <vector>

#include <shlwapi.h>

#include "bridge/json_value.h"
#include "controller/actions_constants.h"
#include "controller/browser_path.h"
#include "controller/frame_lookup.h"
#include "controller/launch_state.h"
#include "controller/library_path.h"
#include "controller/message_number.h"
#include "controller/tick_clock.h"
#include "controller/trusted_library.h"
#include "frame/guard.h"
#include "frame/text_conversion.h"
#include "link/account_records.h"
#include "link/message_readers.h"
#include "link/protocol.h"
#include "link/shared_section.h"
#include "link/transport.h"

namespace {

constexpr wchar_t kWindowClass[] = L"ZezoDaduzBridgeSessionWindow";

// Fields of a notification's "Action" element.
constexpr char kUrlAttribute[] = "URL";
constexpr char kFrameIdAttribute[] = "FrameID";
constexpr char kOpenTypeAttribute[] = "OpenType";
constexpr int32_t kDefaultFrameId = 0;
constexpr int32_t kDefaultOpenType = 1;

// The page functions, named as the page defines them.
constexpr char kGetMailInfoEvent[] = "onNpGetMailInfo";
constexpr char kOpenUrlEvent[] = "onNpOpenUrl";
constexpr char kAutoLoginWebFormEvent[] = "onNpAutoLoginWebForm";
constexpr char kAutoLoginURLEvent[] = "onNpAutoLoginURL";

// Windows of ended sessions, kept for the acknowledgements still due to them.
std::vector<HWND>& RetiredWindows() {
    static std::vector<HWND> windows;
    return windows;
}

// A retired window is kept only this long, counted in sessions ended after it: an
// acknowledgement that never comes does not keep windows without bound.
constexpr size_t kMaxRetiredWindows = 64;

ATOM RegisterSessionWindowClass(WNDPROC procedure) {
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
    ArgsJson& Text(const std::wstring& text) { return Raw(JsonString(WideToUtf8(text))); }
    ArgsJson& Number(int32_t number) { return Raw(std::to_string(number)); }
    std::string Done() const { return json_ + "]"; }

private:
    ArgsJson& Raw(const std::string& value) {
        if (json_.size() > 1) json_ += ',';
        json_ += value;
        return *this;
    }
    std::string json_ = "[";
};

// "ID;Email;NewCount;IconIndex|" per account, nothing escaped.
std::string AccountListText(const AccountRecordList& accounts) {
    std::string text;
    for (const SE_NOTIFY::IPC_ACCOUNT_MAIL* account : accounts) {
        text += WideToUtf8(account->ID) + ';' + WideToUtf8(account->Email) + ';' +
                WideToUtf8(account->NewCount) + ';' + WideToUtf8(account->IconIndex) + '|';
    }
    return text;
}

void CountUnforcedGetInfos() {
    int32_t& count = ProcessActionState().unforcedGetInfosCount;
    if (count < INT32_MAX) ++count;
}

}  // namespace

MailSession::MailSession(PageLink link) : events_(std::move(link.events)), state_(std::move(link.state)) {
    if (!RegisterSessionWindowClass(WindowProc)) return;
    hiddenWindow_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (hiddenWindow_) SetWindowLongPtrW(hiddenWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MailSession::~MailSession() {
    if (hiddenWindow_) {
        KillTimer(hiddenWindow_, kRetryTimerId);
        SetWindowLongPtrW(hiddenWindow_, GWLP_USERDATA, 0);
        if (OutstandingSectionCount() == 0) {
            DestroyWindow(hiddenWindow_);
        } else {
            std::vector<HWND>& retired = RetiredWindows();
            if (retired.size() >= kMaxRetiredWindows) {
                DestroyWindow(retired.front());
                retired.erase(retired.begin());
            }
            retired.push_back(hiddenWindow_);
        }
    }
    // The library stays loaded for the life of the process, as in the plug-in: the message
    // center it started does not depend on this session.
}

LRESULT CALLBACK MailSession::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Nothing may unwind through the system's dispatch: a notification that cannot be handled
    // (out of memory for a huge list) is dropped.
    return Guarded("bridge session window", LRESULT(0),
                   [&] { return HandleWindowMessage(window, message, wParam, lParam); });
}

void MailSession::DestroyRetiredWindows() {
    std::vector<HWND> retired;
    retired.swap(RetiredWindows());
    for (HWND window : retired) DestroyWindow(window);
}

size_t MailSession::RetiredWindowCount() { return RetiredWindows().size(); }

LRESULT MailSession::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* session = reinterpret_cast<MailSession*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!session) {
        // A retired window: sections are closed on acknowledgement, notifications answered
        // unread; once nothing awaits an acknowledgement, the retired windows go.
        if (!HandleTransportMessage(message, wParam, nullptr, window, lParam))
            return DefWindowProcW(window, message, wParam, lParam);
        if (OutstandingSectionCount() == 0) DestroyRetiredWindows();
        return 0;
    }
    if (message == WM_TIMER && wParam == kRetryTimerId) {
        // The page's next call will be sent; its immediate answer should say so.
        if (session->EnsureMessageCenter(false) && session->state_) session->state_(true);
        KillTimer(window, kRetryTimerId);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (HandleTransportMessage(message, wParam, session, window, lParam)) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

bool MailSession::LoadNotifyLibrary() {
    if (notifyLibrary_) return loadNotifyExe_ && getNotifyExeWnd_;
    std::wstring path;
    if (!NotifyLibraryPath(&path) || !PathFileExistsW(path.c_str()) || PathIsDirectoryW(path.c_str()))
        return false;
    if (LoadTrustedLibrary(path, &notifyLibrary_) != TrustedLoadResult::Loaded) return false;
    loadNotifyExe_ = reinterpret_cast<LoadNotifyExeFunc>(
        reinterpret_cast<void*>(GetProcAddress(notifyLibrary_, kLoadNotifyExeExport)));
    getNotifyExeWnd_ = reinterpret_cast<GetNotifyExeWndFunc>(
        reinterpret_cast<void*>(GetProcAddress(notifyLibrary_, kGetNotifyExeWndExport)));
    return loadNotifyExe_ && getNotifyExeWnd_;
}

HWND MailSession::LookForMessageCenter() {
    if (!hiddenWindow_ || !getNotifyExeWnd_(kNotifyVersion)) return nullptr;
    HWND found = FindMessageCenterWindow(GetReceiverName());
    if (found && found != lastMessageCenterWindow_) {
        client_.Register(this);
        lastMessageCenterWindow_ = found;
    }
    return found;
}

HWND MailSession::EnsureMessageCenter(bool forced) {
    if (!hiddenWindow_ || !LoadNotifyLibrary()) return nullptr;
    if (HWND center = LookForMessageCenter()) return center;

    const std::wstring commandLine = MessageCenterCommandLine();
    ActionProcessState& state = ProcessActionState();
    const uint32_t now = CurrentTickCount();
    if (!forced && !LaunchThrottleOpen(now, state.lastLaunchTick)) return nullptr;
    state.lastLaunchTick = now;
    loadNotifyExe_(kLaunchArgument1, kLaunchArgument2, kLaunchArgument3, kNotifyVersion,
                   commandLine.c_str(), forced ? kLaunchModeForced : kLaunchModeNormal);
    SetTimer(hiddenWindow_, kRetryTimerId, kRetryTimerPeriodMs, nullptr);
    return nullptr;
}

HWND MailSession::GetInfos(bool forced) {
    if (forced) return EnsureMessageCenter(true);
    HWND center = nullptr;
    if (ProcessActionState().unforcedGetInfosCount < 1) {
        center = EnsureMessageCenter(false);
    } else if (hiddenWindow_ && LoadNotifyLibrary()) {
        // Only the first unforced request of the connection may start the message center.
        center = LookForMessageCenter();
    }
    CountUnforcedGetInfos();
    return center;
}

CallAnswer MailSession::Call(const PageRequest& request) {
    CallAnswer answer;
    HWND center = nullptr;
    switch (request.method) {
    case PageMethod::MailAddAccout:
        if ((center = EnsureMessageCenter(false))) client_.ShowAddAccount(FindBrowserFrame());
        break;
    case PageMethod::MailSetting:
        if ((center = EnsureMessageCenter(false))) client_.ShowOptions(FindBrowserFrame());
        break;
    case PageMethod::MailRead:
        if ((center = EnsureMessageCenter(false))) client_.Login(FindBrowserFrame(), request.accountId);
        break;
    case PageMethod::MailGetInfos:
        if ((center = GetInfos(request.forced))) client_.GetAccountList();
        break;
    case PageMethod::SendOpenUrlResult:
        if ((center = EnsureMessageCenter(false))) client_.ReportOpenURLResult(request.sessionId, request.frameId);
        break;
    case PageMethod::SendAutoLoginWebFormResult:
        if ((center = EnsureMessageCenter(false)))
            client_.ReportAutoLoginWebFormResult(request.sessionId, request.frameId);
        break;
    case PageMethod::SendAutoLoginURLResult:
        if ((center = EnsureMessageCenter(false)))
            client_.ReportAutoLoginURLResult(request.sessionId, request.frameId);
        break;
    }
    answer.result = center != nullptr;
    answer.reachable = center != nullptr;
    return answer;
}

void MailSession::OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) {
    if (!root.ToNode() || window != hiddenWindow_) return;
    const auto field = [&](const char* name) { return ReadActionAttribute(root, name); };
    const auto frameId = [&] { return ParseMessageNumber(field(kFrameIdAttribute), kDefaultFrameId); };
    const auto openType = [&] { return ParseMessageNumber(field(kOpenTypeAttribute), kDefaultOpenType); };
    const std::wstring sessionId = field(kSessionIdAttribute);
    bool initStep = true;

    if (actionName == L"OnSysDBReload" || actionName == L"OnMailAccountChanged") {
        client_.GetAccountList();
        initStep = false;
    } else if (actionName == L"OnSysRestart") {
        client_.Register(this);
    } else if (actionName == L"Mail_GetAccountListResult" || actionName == L"OnMailReceived") {
        AccountRecordList accounts;
        ParseAccountList(root, accounts);
        const std::string text = AccountListText(accounts);
        DestroyAccountRecords(accounts);
        events_(kGetMailInfoEvent, "[" + JsonString(text) + "]");
    } else if (actionName == L"OpenURL") {
        events_(kOpenUrlEvent, ArgsJson().Text(field(kUrlAttribute)).Text(sessionId).Number(frameId())
                                   .Number(openType()).Done());
    } else if (actionName == L"AutoLoginWebForm") {
        const std::wstring data = ReadDataText(root);
        if (!data.empty())
            events_(kAutoLoginWebFormEvent,
                    ArgsJson().Text(sessionId).Number(frameId()).Number(openType()).Text(data).Done());
    } else if (actionName == L"AutoLoginURL") {
        const std::wstring data = ReadDataText(root);
        if (!data.empty())
            events_(kAutoLoginURLEvent, ArgsJson().Text(field(kUrlAttribute)).Text(sessionId).Number(frameId())
                                            .Number(openType()).Text(data).Done());
    }
    if (initStep && sessionId == kRegisterSessionId) client_.GetAccountList();
}
