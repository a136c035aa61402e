// A page session against an in-process message center, with the signed library stand-in
// beside the test program: what it sends, and what the message center's notifications
// become for its page.
#include "bridge/mail_session.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_message_center.h"
#include "link/shared_section.h"

namespace {

// One call the session made on its page: the event name and its arguments as JSON array text.
struct PageEvent {
    std::string name;
    std::string args;
};

// The link's lambdas capture this and push into the vectors. session is declared last, so it is
// destroyed first, while those vectors still exist.
class Page {
public:
    Page() {
        PageLink link;
        link.events = [this](const char* name, const std::string& args) { events.push_back({name, args}); };
        link.state = [this](bool reachable) { states.push_back(reachable); };
        session = std::make_unique<MailSession>(std::move(link));
    }
    std::vector<PageEvent> events;
    std::vector<bool> states;
    std::unique_ptr<MailSession> session;
};

PageRequest Request(PageMethod method) {
    PageRequest request;
    request.method = method;
    return request;
}

// Announces a notification to the session's window as the message center does, and lets it
// be handled.
void Notify(FakeMessageCenter& center, HWND target, const std::wstring& body) {
    // The size handed over is in bytes, characters times sizeof(wchar_t). The sender is the
    // center's window handle cut to 32 bits.
    const std::wstring text = L"<?xml version='1.0'?><MessageCenter>" + body + L"</MessageCenter>";
    ASSERT_TRUE(PostSharedBlock(static_cast<uint32_t>(text.size() * sizeof(wchar_t)),
                                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(center.window())), target,
                                text.data()));
    // Nothing signals when the block has been handled, so five rounds of PumpPending 10 ms apart
    // give it a fixed time.
    for (int i = 0; i < 5; ++i) {
        FakeMessageCenter::PumpPending();
        Sleep(10);
    }
}

// Sections this process sent are counted process-wide: every test
// starts without any.
class MailSessionTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Closing before and after each test keeps sections left by one test out of another's counts.
    static void Clean() {
        CloseAllSentSections();
    }
};

TEST_F(MailSessionTest, RegistersItsOwnWindowAndSendsThePageRequests) {
    FakeMessageCenter center;
    Page page;
    // The session's constructor creates its hidden window before any call.
    ASSERT_NE(page.session->hiddenWindow, nullptr);
    PageRequest read = Request(PageMethod::MailRead);
    read.accountId = 7;
    CallAnswer answer = page.session->Call(read);
    EXPECT_TRUE(answer.result);
    EXPECT_TRUE(answer.reachable);
    // The first call is preceded by two registrations, so three blocks arrive: RegisterNotify,
    // RegisterInterface, then the action.
    ASSERT_TRUE(center.WaitForBlocks(3));
    EXPECT_EQ(center.ActionNames(), (std::vector<std::wstring>{L"RegisterNotify", L"RegisterInterface", L"Mail_Login"}));
    // The handle is sent as the decimal value of its low 32 bits; every block must name this
    // session's own window as sender.
    const std::wstring sender =
        std::to_wstring(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(page.session->hiddenWindow)));
    for (const auto& block : center.blocks) EXPECT_EQ(EnvelopeAttribute(block.text, L"Sender", L"Handle"), sender);

    // A second page registers with its own window, so notifications reach each page apart.
    Page other;
    PageRequest result = Request(PageMethod::SendOpenUrlResult);
    // A non-ASCII session id and a negative frame id must arrive as attribute text unchanged.
    result.sessionId = L"\u4e2d-s";
    result.frameId = -3;
    EXPECT_TRUE(other.session->Call(result).result);
    // The second page's first call also registers twice first, so its action is the sixth block,
    // index 5.
    ASSERT_TRUE(center.WaitForBlocks(6));
    EXPECT_EQ(center.ActionNames()[5], L"OpenURLResult");
    EXPECT_EQ(EnvelopeAttribute(center.blocks[5].text, L"Action", L"SessionID"), L"\u4e2d-s");
    EXPECT_EQ(EnvelopeAttribute(center.blocks[5].text, L"Action", L"FrameID"), L"-3");
    // The second page's blocks name a different window from the first page's.
    EXPECT_NE(EnvelopeAttribute(center.blocks[5].text, L"Sender", L"Handle"), sender);
}

// One notification and what the page must see: the event and exact args text, or no call.
// asksForList marks cases after which a Mail_GetAccountList must be sent.
struct NotificationCase {
    const wchar_t* body;
    const char* event;       // nullptr: no page call
    const char* args;
    bool asksForList;        // a "Mail_GetAccountList" follows
};

// Account entries become ID;Email;NewCount;IconIndex each followed by |, the email kept even when
// it holds ; or |. A missing FrameID gives 0, a missing OpenType 1, and OpenType ' 12a' reads as
// 12. The lowercase 'openurl' draws nothing. Every case with SessionID init expects a list
// request.
const NotificationCase kNotifications[] = {
    {L"<Action Name='OnMailReceived'/><Data><Account ID='3' Email='alice' NewCount='2' IconIndex='1'/>"
     L"<Account ID='7' Email='\u4e2d\u6587;x|y' NewCount='0' IconIndex='4'/></Data>",
     "onNpGetMailInfo", "[\"3;alice;2;1|7;\xE4\xB8\xAD\xE6\x96\x87;x|y;0;4|\"]", false},
    {L"<Action Name='Mail_GetAccountListResult' SessionID='init'/><Data/>", "onNpGetMailInfo", "[\"\"]", true},
    {L"<Action Name='OpenURL' URL='http://a/?q=\"1\"' SessionID='s'/>", "onNpOpenUrl",
     "[\"http://a/?q=\\\"1\\\"\",\"s\",0,1]", false},
    {L"<Action Name='OpenURL' URL='u' SessionID='' FrameID='-7' OpenType=' 12a'/>", "onNpOpenUrl",
     "[\"u\",\"\",-7,12]", false},
    {L"<Action Name='AutoLoginWebForm' SessionID='s' FrameID='2'/><Data>form</Data>", "onNpAutoLoginWebForm",
     "[\"s\",2,1,\"form\"]", false},
    {L"<Action Name='AutoLoginURL' URL='u' SessionID='s' OpenType='3'/><Data>d</Data>", "onNpAutoLoginURL",
     "[\"u\",\"s\",0,3,\"d\"]", false},
    {L"<Action Name='AutoLoginURL' URL='u' SessionID='init'/><Data></Data>", nullptr, "", true},
    {L"<Action Name='SetCookie' SessionID='init'/>", nullptr, "", true},
    {L"<Action Name='openurl' URL='u' SessionID='s'/>", nullptr, "", false},
    {L"<Action Name='OnMailAccountChanged' SessionID='init'/>", nullptr, "", true},
    {L"<Action Name='OnSysRestart'/>", nullptr, "", false},
};

TEST_F(MailSessionTest, NotificationsBecomeThePagesCallsWithThePluginsArguments) {
    FakeMessageCenter center;
    Page page;
    // Any first call registers the window, so notifications have a registered target; waiting for
    // the three blocks makes each case's count start after them.
    ASSERT_TRUE(page.session->Call(Request(PageMethod::MailSetting)).result);
    ASSERT_TRUE(center.WaitForBlocks(3));
    for (const NotificationCase& c : kNotifications) {
        SCOPED_TRACE(std::string(c.event ? c.event : "(none)") + " " + c.args);
        page.events.clear();
        const size_t before = center.blocks.size();
        Notify(center, page.session->hiddenWindow, c.body);
        if (c.event) {
            ASSERT_EQ(page.events.size(), 1u);
            EXPECT_EQ(page.events[0].name, c.event);
            EXPECT_EQ(page.events[0].args, c.args);
        } else {
            EXPECT_TRUE(page.events.empty());
        }
        // Waits for one more block: up to 2000 ms where a list request is expected, 200 ms
        // otherwise, so the cases without one stay short. The wait's result is ignored; only
        // expected requests are asserted.
        center.WaitForBlocks(before + 1, c.asksForList ? 2000 : 200);
        const std::vector<std::wstring> names = center.ActionNames();
        const std::vector<std::wstring> sent(names.begin() + before, names.end());
        if (c.asksForList) {
            EXPECT_EQ(sent, std::vector<std::wstring>{L"Mail_GetAccountList"});
        }
    }
    // A restart notification registers again.
    EXPECT_EQ(center.ActionNames()[center.blocks.size() - 1], L"RegisterInterface");
}

TEST_F(MailSessionTest, EndingASessionDestroysItsWindowAndLeavesItsSectionsToTheLink) {
    FakeMessageCenter center;
    // With acknowledgements off, every sent section stays outstanding, so the count below sees all
    // three.
    center.acknowledge = false;
    auto page = std::make_unique<Page>();
    HWND window = page->session->hiddenWindow;
    ASSERT_TRUE(IsWindow(window));
    ASSERT_TRUE(page->session->Call(Request(PageMethod::MailAddAccout)).result);
    ASSERT_TRUE(center.WaitForBlocks(3));
    const uint32_t sender = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    // Sections are counted per sender handle: the three blocks of this window's first call.
    EXPECT_EQ(OutstandingSectionCount(sender), 3u);
    // Destroying the page destroys its session and, with it, the hidden window.
    page.reset();
    EXPECT_FALSE(IsWindow(window));
    // No acknowledgement can reach it any more: abandoned, and closed when serving stops.
    EXPECT_EQ(OutstandingSectionCount(sender), 0u);
    // The abandoned sections still count process-wide until CloseAllSentSections closes them.
    EXPECT_GE(OutstandingSectionCount(), 3u);
    CloseAllSentSections();
    EXPECT_EQ(OutstandingSectionCount(), 0u);
}

}  // namespace
