/*
 * Drives the plug-in's handling of message-center notifications. Each test builds a message
 * document, hands its root to OnNotifyEvent, and then compares the page functions the fake page
 * recorded with the requests the fake message center received. The fixture registers the instance
 * with a running FakeMessageCenter and clears that registration traffic first, so Sent() starts
 * empty. Beyond routing, the tests cover number defaults in OpenURL, argument order in the
 * auto-login calls, page calls back into the plug-in, teardown from inside a page callback, and
 * the reference held on the page object.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_message_center.h"
#include "script/tests/plugin_harness.h"
#include "tinyxml.h"

namespace {

// Inserted into the fake page's function set by every test, one name per kind of page callback
// that the notifications reach.
const std::vector<std::string> kPageFunctions = {"onNpGetMailInfo", "onNpOpenUrl", "onNpAutoLoginWebForm",
                                                 "onNpAutoLoginURL"};

// An instance with its page, registered with a running message center, so that every
// request it sends can be read at the message center.
class NotifyDispatchTest : public ::testing::Test {
protected:
    // Registering sends requests of its own. Pumping them and then clearing blocks keeps them out
    // of each test's Sent().
    NotifyDispatchTest() {
        page.fake.pageFunctions.insert(kPageFunctions.begin(), kPageFunctions.end());
        plugin.messageCenter = center.window();
        plugin.client.Register(&plugin);
        FakeMessageCenter::PumpPending();
        center.blocks.clear();
    }

    // Hands one received message to the instance as the transport does. actionAttributes go
    // into the "Action" element after its name; body follows it inside the root.
    void Notify(const std::wstring& actionName, const std::string& actionAttributes = "",
                const std::string& body = "") {
        // The attributes are spliced in raw after the Name attribute, so each must begin with a
        // space, as every caller's does.
        const std::string text = "<MessageCenter Version='1.0' Kind='1'><Action Name='" + Narrow(actionName) +
                                 "'" + actionAttributes + "/>" + body + "</MessageCenter>";
        TiXmlDocument document;
        document.Parse(text.c_str());
        // An ASSERT inside a void helper returns only from Notify; a parse failure is reported and
        // the test carries on.
        ASSERT_NE(document.RootElement(), nullptr) << text;
        plugin.OnNotifyEvent(plugin.hiddenWindow, actionName, TiXmlHandle(document.RootElement()));
    }
    // Truncates each wide unit to one byte, which is enough for the ASCII text used in these
    // tests.
    static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    // What the instance sent since the last look.
    std::vector<std::wstring> Sent() {
        // Pending messages are pumped first so the center has seen them. Clearing afterwards makes
        // the next call return only newer requests.
        FakeMessageCenter::PumpPending();
        std::vector<std::wstring> names = center.ActionNames();
        center.blocks.clear();
        return names;
    }
    std::vector<std::string> PageFunctionsCalled() const {
        std::vector<std::string> names;
        // Only function names are compared here; tests that check arguments read pageCalls
        // directly.
        for (const PageCall& call : page.fake.pageCalls) names.push_back(call.function);
        return names;
    }

    FakeMessageCenter center;
    PluginHarness page;
    RecordingPlugin& plugin = page.plugin;
};

// SessionID exactly 'init' adds one Mail_GetAccountList request, never a second one where the
// action already sends one; 'Init' or a missing SessionID adds nothing. Auto-login actions with
// empty Data call no page function. Action names match exactly, so 'openurl' and
// 'OnAccountChanged' reach no handler.
TEST_F(NotifyDispatchTest, RoutesByExactActionName) {
    const std::string oneAccount = "<Data><Account ID='5' Email='alice' NewCount='0' IconIndex='2'/></Data>";
    const struct {
        const wchar_t* action;
        std::string attributes;
        std::string body;
        std::vector<std::string> pageCalls;
        std::vector<std::wstring> sent;
    } cases[] = {
        {L"OnSysDBReload", "", "", {}, {L"Mail_GetAccountList"}},
        {L"OnSysDBReload", " SessionID='init'", "", {}, {L"Mail_GetAccountList"}},
        {L"OnMailAccountChanged", "", "", {}, {L"Mail_GetAccountList"}},
        {L"OnMailAccountChanged", " SessionID='init'", "", {}, {L"Mail_GetAccountList"}},
        {L"OnSysRestart", "", "", {}, {L"RegisterNotify", L"RegisterInterface"}},
        {L"OnSysRestart", " SessionID='init'", "", {},
         {L"RegisterNotify", L"RegisterInterface", L"Mail_GetAccountList"}},
        {L"Mail_GetAccountListResult", " SessionID='init'", oneAccount, {"onNpGetMailInfo"},
         {L"Mail_GetAccountList"}},
        {L"OnMailReceived", "", oneAccount, {"onNpGetMailInfo"}, {}},
        {L"OnMailReceived", "", "", {"onNpGetMailInfo"}, {}},
        {L"OpenURL", " SessionID='s' URL='u'", "", {"onNpOpenUrl"}, {}},
        {L"SetCookie", " SessionID='init'", "", {}, {L"Mail_GetAccountList"}},
        {L"SetCookie", " SessionID='Init'", "", {}, {}},
        {L"AutoLoginWebForm", " SessionID='s'", "<Data>form</Data>", {"onNpAutoLoginWebForm"}, {}},
        {L"AutoLoginWebForm", " SessionID='init'", "<Data></Data>", {}, {L"Mail_GetAccountList"}},
        {L"AutoLoginURL", " SessionID='s'", "<Data>d</Data>", {"onNpAutoLoginURL"}, {}},
        {L"AutoLoginURL", " SessionID='init'", "<Data/>", {}, {L"Mail_GetAccountList"}},
        {L"AutoLoginURL", " SessionID='init'", "", {}, {L"Mail_GetAccountList"}},
        {L"openurl", " SessionID='init' URL='u'", "", {}, {L"Mail_GetAccountList"}},
        {L"OnAccountChanged", "", "", {}, {}},
        {L"OnAccountChanged", " SessionID='init'", "", {}, {L"Mail_GetAccountList"}},
        {L"", " SessionID='init'", "", {}, {L"Mail_GetAccountList"}},
    };
    for (const auto& c : cases) {
        // Labels a failure with its row, which a table loop would otherwise hide.
        SCOPED_TRACE(Narrow(c.action) + c.attributes + c.body);
        // pageCalls accumulate across Notify calls, so each row clears them first; Sent() clears
        // its own record.
        page.fake.pageCalls.clear();
        Notify(c.action, c.attributes, c.body);
        EXPECT_EQ(PageFunctionsCalled(), c.pageCalls);
        EXPECT_EQ(Sent(), c.sent);
    }
}

// The restart must re-register with the center yet keep lastMessageCenterWindow as it was.
TEST_F(NotifyDispatchTest, RestartRegistersAgainWithoutForgettingTheMessageCenterWindow) {
    HWND known = reinterpret_cast<HWND>(0x1234);
    plugin.lastMessageCenterWindow = known;
    Notify(L"OnSysRestart");
    EXPECT_EQ(plugin.lastMessageCenterWindow, known);
    FakeMessageCenter::PumpPending();
    // Only the two registration requests go out, with no account-list request, because this Notify
    // carries no SessionID; the second of them carries SessionID 'init'.
    ASSERT_EQ(center.blocks.size(), 2u);
    EXPECT_EQ(EnvelopeAttribute(center.blocks[1].text, L"Action", L"SessionID"), L"init");
}

// Each account becomes "ID;Email;NewCount;IconIndex|" in document order. An empty Data still calls
// the page, passing an empty string as a real argument. No fake allocations may remain once the
// calls return.
TEST_F(NotifyDispatchTest, AccountListsReachThePageInDocumentOrder) {
    Notify(L"Mail_GetAccountListResult", "",
           "<Data><Account ID='3' Email='alice' NewCount='2' IconIndex='1'/>"
           "<Account ID='7' Email='bob' NewCount='0' IconIndex='4'/></Data>");
    Notify(L"OnMailReceived", "", "<Data/>");
    ASSERT_EQ(page.fake.pageCalls.size(), 2u);
    EXPECT_EQ(page.fake.pageCalls[0].args.at(0).text, "3;alice;2;1|7;bob;0;4|");
    EXPECT_EQ(page.fake.pageCalls[1].args.at(0).type, NPVariantType_String);
    EXPECT_EQ(page.fake.pageCalls[1].args.at(0).text, "");
    EXPECT_EQ(page.fake.liveAllocations(), 0u);
}

// A missing or empty FrameID gives 0 and a missing or empty OpenType gives 1. Present text parses
// as in the ParseMessageNumber cases: 'abc' gives 0, ' 12x' gives 12, and overlong numbers clamp
// to the int32 limits.
TEST_F(NotifyDispatchTest, OpenUrlNumbersDefaultAndParse) {
    const struct {
        std::string attributes;
        int32_t frameId;
        int32_t openType;
    } cases[] = {
        {"", 0, 1},
        {" FrameID='' OpenType=''", 0, 1},
        {" FrameID='5' OpenType='abc'", 5, 0},
        {" FrameID='-7' OpenType=' 12x'", -7, 12},
        {" FrameID='99999999999' OpenType='-99999999999'", 2147483647, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        page.fake.pageCalls.clear();
        Notify(L"OpenURL", " URL='http://x/' SessionID='s9'" + c.attributes);
        ASSERT_EQ(page.fake.pageCalls.size(), 1u);
        const auto& args = page.fake.pageCalls[0].args;
        // Argument order is URL, SessionID, FrameID, OpenType.
        ASSERT_EQ(args.size(), 4u);
        EXPECT_EQ(args[0].text, "http://x/");
        EXPECT_EQ(args[1].text, "s9");
        EXPECT_EQ(args[2].intValue, c.frameId);
        EXPECT_EQ(args[3].intValue, c.openType);
    }
}

// AutoLoginWebForm passes SessionID, FrameID, 1 in third place with no attribute supplying it, and
// the Data text with '&amp;' decoded; its URL attribute is ignored. AutoLoginURL passes URL,
// SessionID (still a string when empty), FrameID defaulting to 0, OpenType and the Data text.
TEST_F(NotifyDispatchTest, AutoLoginCallsCarryTheirFields) {
    Notify(L"AutoLoginWebForm", " SessionID='w1' FrameID='3' URL='ignored'", "<Data>a=1&amp;b=2</Data>");
    Notify(L"AutoLoginURL", " SessionID='' URL='http://l/' OpenType='2'", "<Data>token</Data>");
    ASSERT_EQ(page.fake.pageCalls.size(), 2u);
    const auto& form = page.fake.pageCalls[0].args;
    ASSERT_EQ(form.size(), 4u);
    EXPECT_EQ(form[0].text, "w1");
    EXPECT_EQ(form[1].intValue, 3);
    EXPECT_EQ(form[2].intValue, 1);
    EXPECT_EQ(form[3].text, "a=1&b=2");
    const auto& url = page.fake.pageCalls[1].args;
    ASSERT_EQ(url.size(), 5u);
    EXPECT_EQ(url[0].text, "http://l/");
    EXPECT_EQ(url[1].type, NPVariantType_String);
    EXPECT_EQ(url[1].text, "");
    EXPECT_EQ(url[2].intValue, 0);
    EXPECT_EQ(url[3].intValue, 2);
    EXPECT_EQ(url[4].text, "token");
}

// An empty handle, which is what an unparsed text gives, is ignored even for actions that would
// otherwise send a request or call the page.
TEST_F(NotifyDispatchTest, EmptyRootIsDropped) {
    plugin.OnNotifyEvent(plugin.hiddenWindow, L"OnSysDBReload", TiXmlHandle(nullptr));
    plugin.OnNotifyEvent(plugin.hiddenWindow, L"OnMailReceived", TiXmlHandle(nullptr));
    EXPECT_TRUE(page.fake.pageCalls.empty());
    EXPECT_TRUE(Sent().empty());
}

// Without a browser window the instance neither calls the page nor sends requests, even for
// OnSysDBReload, which otherwise asks for the account list.
TEST_F(NotifyDispatchTest, NothingHappensWithoutTheBrowserWindow) {
    NPWindow none = {};
    plugin.SetWindow(&none);   // the browser took its window away; the hidden window stays
    Notify(L"OnSysDBReload");
    Notify(L"OnMailReceived");
    EXPECT_TRUE(page.fake.pageCalls.empty());
    EXPECT_TRUE(Sent().empty());
}

// The page calls back into the plug-in during its callback: MailRead is carried out at once, and
// OpenURLResult is sent ahead of the 'init' account-list request that follows the page call.
TEST_F(NotifyDispatchTest, PageMayCallThePlugInFromInsideACallback) {
    page.fake.onPageCall = [&](const PageCall&) {
        page.Call("MailRead", {IntArg(3)});
        page.Call("SendOpenUrlResult", {StringArg("s1"), IntArg(4)});
    };
    Notify(L"OpenURL", " SessionID='init' URL='u'");
    EXPECT_EQ(plugin.actions, std::vector<std::string>{"MailRead(3)"});
    // The page's answer leaves before the handling of the notification ends.
    EXPECT_EQ(Sent(), (std::vector<std::wstring>{L"OpenURLResult", L"Mail_GetAccountList"}));
}

// A plain TEST with its own center and harness for each notification, since every pass destroys
// its instance; the setup repeats the fixture constructor's steps.
TEST(NotifyDispatchTeardown, PageMayDestroyTheInstanceFromInsideACallback) {
    const std::pair<std::string, std::string> notifications[] = {
        {"OnMailReceived", "<Data><Account ID='1' Email='a' NewCount='1' IconIndex='0'/></Data>"},
        {"OpenURL", ""},
        {"AutoLoginWebForm", "<Data>d</Data>"},
        {"AutoLoginURL", "<Data>d</Data>"},
    };
    for (const auto& notification : notifications) {
        SCOPED_TRACE(notification.first);
        FakeMessageCenter center;
        PluginHarness page;
        page.fake.pageFunctions.insert(kPageFunctions.begin(), kPageFunctions.end());
        page.plugin.messageCenter = center.window();
        page.plugin.client.Register(&page.plugin);
        FakeMessageCenter::PumpPending();
        center.blocks.clear();

        // -1 would show that the callback never ran.
        int deallocatedDuringCall = -1;
        page.fake.onPageCall = [&](const PageCall&) {
            page.Destroy();              // NPP_Destroy from page script
            page.DropPageReference();    // and the page lets go of the object
            deallocatedDuringCall = page.log.CountCategory("Deallocate");
        };
        // Every notification carries SessionID 'init' and a URL, so each reaches its page function
        // and would also ask for the account list if the instance survived.
        const std::string text = "<MessageCenter><Action Name='" + notification.first +
                                 "' SessionID='init' URL='u'/>" + notification.second + "</MessageCenter>";
        TiXmlDocument document;
        document.Parse(text.c_str());
        // Read before the call, since teardown happens inside it; IsWindow then checks that the
        // window is gone.
        HWND hidden = page.plugin.hiddenWindow;
        const std::wstring action(notification.first.begin(), notification.first.end());
        page.plugin.OnNotifyEvent(hidden, action, TiXmlHandle(document.RootElement()));

        EXPECT_EQ(page.fake.pageCalls.size(), 1u);
        EXPECT_EQ(deallocatedDuringCall, 0);                  // held until the handling ended
        EXPECT_EQ(page.log.CountCategory("Deallocate"), 1);   // and then freed exactly once
        EXPECT_EQ(page.plugin.scriptObject, nullptr);
        EXPECT_FALSE(IsWindow(hidden));
        FakeMessageCenter::PumpPending();
        EXPECT_TRUE(center.blocks.empty());                   // no "init" request after teardown
    }
}

// The handling takes a reference on the page object before calling into it and gives it back
// afterwards, so the count seen during the call is higher and then returns to its starting value.
TEST_F(NotifyDispatchTest, TheHandlingHoldsAndReturnsOneReferenceOnThePageObject) {
    const uint32_t references = page.pageReference->referenceCount;
    uint32_t duringCall = 0;
    page.fake.onPageCall = [&](const PageCall&) { duringCall = page.pageReference->referenceCount; };
    Notify(L"OpenURL");
    EXPECT_GT(duringCall, references);
    EXPECT_EQ(page.pageReference->referenceCount, references);
}

}  // namespace
