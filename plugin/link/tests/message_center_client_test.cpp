// Requests as the message center receives them: a test window titled like the message
// center reads every announced block through the real transport.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/message_center_client.h"
#include "link/message_center_request.h"
#include "link/message_readers.h"
#include "link/protocol.h"
#include "link/received_message.h"
#include "link/shared_section.h"
#include "link_test_support.h"

namespace {

using ::testing::HasSubstr;

// The line break plus nine-space indent that separates the composed envelope's elements. Fragments
// are matched with it on both sides, so each must be a whole line.
const std::wstring kLine = L"\r\n         ";

// Supplies the suffix and window that Register reads. An empty name leaves the bare message-center
// title, since FindMessageCenterWindow appends "_" + suffix only when the suffix is not empty.
class FakeDelegate : public SE_NOTIFY::ReceiverDelegate {
public:
    std::wstring GetReceiverName() override { return name; }
    HWND GetReceiverWindow() override { return window; }
    std::wstring name;
    HWND window = nullptr;
};

class RequestTest : public ::testing::Test {
protected:
    // center carries the bare message-center title, so requests sent with an empty receiver name
    // reach it.
    RequestTest() : center(kMessageCenterTitle), owner() {
        center.handler = [this](UINT message, WPARAM, LPARAM lParam) {
            if (message != kDataReadyMessage) return false;
            // The announcement's lParam is the section number that SharedBlockReader opens.
            SharedBlockReader block(static_cast<uint32_t>(lParam));
            received.push_back(block.text());
            senders.push_back(block.header().senderWindow);
            // The size is read before Acknowledge because Acknowledge releases first, and
            // sectionSize reports 0 when it was not asked before Release.
            sizes.push_back(block.sectionSize());
            // Acknowledging closes the sender's section, so tests that send many requests stay
            // under the bound of unacknowledged sections.
            block.Acknowledge();
            return true;
        };
        // Register sends from the delegate's window, so senders and OutstandingSectionCount are
        // checked against owner.
        delegate.window = owner.handle();
    }
    // Pumps until `count` texts have arrived in all; false when they do not come.
    bool WaitFor(size_t count) { return PumpUntil([&] { return received.size() >= count; }); }
    // Something that surely arrives, to show that nothing else came before it.
    void SendMarker() {
        // Sender handle 1 and a kind with a plugin name make a request that is always sent once
        // composed.
        MessageCenterRequest marker(L"", 1);
        marker.kind = kKindWebMail;
        marker.action = L"Marker";
        SendRequest(marker);
    }
    // Parses a received text and reads one attribute of its first Action element; "<missing>"
    // keeps an absent attribute apart from an empty one.
    static std::wstring Attribute(const std::wstring& text, const char* name) {
        ReceivedMessage message(text);
        TiXmlElement* action = message.root().FirstChild("Action").ToElement();
        const char* value = action ? action->Attribute(name) : nullptr;
        return value ? ReceivedText(value) : L"<missing>";
    }

    std::vector<std::wstring> received;
    std::vector<uint32_t> senders;
    std::vector<uint64_t> sizes;
    FakeDelegate delegate;
    TestWindow center;  // windows last: destroyed before what their handlers touch
    TestWindow owner;
};

TEST_F(RequestTest, EnvelopeArrivesExactlyAsComposed) {
    MessageCenterRequest request(L"", 300);
    request.kind = kKindWebMail;
    request.action = L"Mail_GetAccountList";
    SendRequest(request);
    ASSERT_TRUE(WaitFor(1));
    const std::wstring expected =
        L"<?xml version='1.0'?>\r\n         <MessageCenter>\r\n         "
        L"<Sender Handle='300' AppName='ulochrome' PluginName='WebMail'/>\r\n         "
        L"<Action Name='Mail_GetAccountList'/>\r\n         \r\n         </MessageCenter>";
    EXPECT_EQ(ComposeMessage(request), expected);
    // Comparing as bytes shows the wire carries the composed UTF-16 text unchanged.
    EXPECT_EQ(Utf16Bytes(received[0]), Utf16Bytes(expected));
    // The section must hold at least two bytes per text unit plus twelve more.
    EXPECT_GE(sizes[0], 2 * expected.size() + 12);
    EXPECT_EQ(senders[0], 300u);
}

// The handle is printed as a signed 32-bit number: 0x80000001 gives -2147483647. Kind 9 has no
// plugin name, so PluginName is empty and there is no list action.
TEST(ComposeMessage, HandleIsSignExtendedAndKindSelectsThePluginName) {
    const struct {
        int32_t handle;
        int32_t kind;
        const wchar_t* sender;
        const wchar_t* listAction;
    } cases[] = {
        {300, 1, L"<Sender Handle='300' AppName='ulochrome' PluginName='WebMail'/>", L"Mail_GetAccountList"},
        {static_cast<int32_t>(0x80000001u), 2,
         L"<Sender Handle='-2147483647' AppName='ulochrome' PluginName='RenrenRemind'/>", L"Renren_GetAccountList"},
        {-1, 3, L"<Sender Handle='-1' AppName='ulochrome' PluginName='SinaRemind'/>", L"Sina_GetAccountList"},
        {0, 9, L"<Sender Handle='0' AppName='ulochrome' PluginName=''/>", L""},
    };
    for (const auto& c : cases) {
        MessageCenterRequest request(L"", c.handle);
        request.kind = c.kind;
        EXPECT_THAT(ComposeMessage(request), HasSubstr(kLine + c.sender + kLine)) << c.kind;
        EXPECT_EQ(AccountListActionForKind(c.kind), c.listAction);
    }
}

// Register sends two messages, RegisterNotify then RegisterInterface, both carrying the delegate
// window as the sender handle.
TEST_F(RequestTest, RegisterSendsBothRegistrationsFromTheDelegatesWindow) {
    MessageCenterClient client;
    client.Register(&delegate);
    ASSERT_TRUE(WaitFor(2));
    // Only the handle's low 32 bits, read as signed, appear in the Sender element.
    const std::wstring handle = HandleText(static_cast<int32_t>(reinterpret_cast<uintptr_t>(owner.handle())));
    EXPECT_THAT(received[0], HasSubstr(L"<Sender Handle='" + handle + L"' AppName='ulochrome' PluginName='WebMail'/>"));
    EXPECT_THAT(received[0], HasSubstr(kLine + L"<Action Name='RegisterNotify'/>" + kLine +
                                       L"<Data>OnMailReceived,OnAccountChanged</Data>" + kLine));
    EXPECT_THAT(received[1], HasSubstr(kLine + L"<Action Name='RegisterInterface' SessionID='init'/>" + kLine +
                                       L"<Data>OpenURL,AutoLoginWebForm,AutoLoginURL</Data>" + kLine));
    EXPECT_EQ(senders[0], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner.handle())));
    EXPECT_EQ(client.delegate, &delegate);
}

TEST_F(RequestTest, EveryBuilderComposesItsActionAndData) {
    MessageCenterClient client;
    client.Register(&delegate);
    ASSERT_TRUE(WaitFor(2));
    // A parent handle whose low 32 bits have the top bit set: 0x80000010 is 2147483664, which
    // prints as -2147483632.
    HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x80000010u));
    const struct {
        std::function<void()> build;
        std::wstring actionLine;
        std::wstring dataLine;
    } cases[] = {
        {[&] { client.ShowAddAccount(parent); }, L"<Action Name='Mail_ShowAddAccount'/>",
         L"<Data ParentHandle=\"-2147483632\"/>"},
        {[&] { client.ShowOptions(reinterpret_cast<HWND>(300)); }, L"<Action Name='Mail_ShowOptions'/>",
         L"<Data ParentHandle=\"300\"/>"},
        {[&] { client.Login(reinterpret_cast<HWND>(300), -7); }, L"<Action Name='Mail_Login'/>",
         L"<Data AccountID=\"-7\" ParentHandle=\"300\"/>"},
        {[&] { client.GetAccountList(); }, L"<Action Name='Mail_GetAccountList'/>", L""},
        {[&] { client.ReportOpenURLResult(L"abc", 7); },
         L"<Action Name='OpenURLResult' SessionID='abc' FrameID='7'/>", L""},
        {[&] { client.ReportAutoLoginWebFormResult(L"s", -2); },
         L"<Action Name='AutoLoginWebFormResult' SessionID='s' FrameID='-2'/>", L""},
        {[&] { client.ReportAutoLoginURLResult(L"", 0); },
         L"<Action Name='AutoLoginURLResult' SessionID='' FrameID='0'/>", L""},
    };
    for (const auto& c : cases) {
        // The count before each build lets the newest received text be checked as this builder's
        // own message.
        size_t before = received.size();
        c.build();
        ASSERT_TRUE(WaitFor(before + 1)) << c.actionLine;
        EXPECT_THAT(received.back(), HasSubstr(kLine + c.actionLine + kLine + c.dataLine + kLine + L"</MessageCenter>"));
    }
}

// Builders called before Register must post nothing. The marker is posted last, and PumpPending
// drains anything still queued, so a count of one shows nothing else went out.
TEST_F(RequestTest, BuildersBeforeRegisterSendNothing) {
    MessageCenterClient client;
    client.GetAccountList();
    client.ShowOptions(owner.handle());
    client.ReportOpenURLResult(L"abc", 1);
    SendMarker();
    ASSERT_TRUE(WaitFor(1));
    PumpPending();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0], HasSubstr(L"Name='Marker'"));
}

TEST_F(RequestTest, RegisterWithoutAWindowSendsNothing) {
    MessageCenterClient client;
    FakeDelegate windowless;
    // A delegate without a window and a null delegate are both refused, and client.delegate stays
    // null.
    client.Register(&windowless);
    client.Register(nullptr);
    EXPECT_EQ(client.delegate, nullptr);
    SendMarker();
    ASSERT_TRUE(WaitFor(1));
    PumpPending();
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(RequestTest, SessionIdsArriveWithTheSameValue) {
    MessageCenterClient client;
    client.Register(&delegate);
    ASSERT_TRUE(WaitFor(2));
    // The values cover characters that must be escaped, a quote that would end SessionID and add a
    // FrameID if left unescaped, a literal entity text, and a long value that still fits.
    const std::wstring values[] = {L"a'b\"c<d>e&f", L"' FrameID='9", L"\u4e2d&amp;", std::wstring(990, L'z')};
    for (const std::wstring& value : values) {
        size_t before = received.size();
        client.ReportAutoLoginURLResult(value, 5);
        ASSERT_TRUE(WaitFor(before + 1));
        EXPECT_EQ(Attribute(received.back(), "SessionID"), value);
        // FrameID still reads 5, so the quoted value did not close the attribute early.
        EXPECT_EQ(Attribute(received.back(), "FrameID"), L"5");
    }
}

TEST_F(RequestTest, NothingGoesOutCut) {
    MessageCenterClient client;
    client.Register(&delegate);
    // Both registrations arrive first, so index 2 below is the first text after them.
    ASSERT_TRUE(WaitFor(2));
    // Either the whole message goes out, well-formed and with the same values, or nothing.
    // A session id whose fragment would pass the fragment limit (escaping counts too).
    client.ReportOpenURLResult(std::wstring(1000, L'z'), 1);
    client.ReportOpenURLResult(std::wstring(300, L'&'), 1);
    // Session ids with characters that no XML document can hold, escaped or not.
    client.ReportOpenURLResult(std::wstring(L"a\0b", 3), 1);
    client.ReportOpenURLResult(L"a\x01" L"b", 1);
    client.ReportOpenURLResult(L"a\xD800" L"b", 1);
    client.ReportOpenURLResult(L"a\xFFFF", 1);
    // An envelope one unit over the envelope limit.
    MessageCenterRequest request(L"", 1);
    request.kind = kKindWebMail;
    request.action = L"Long";
    // The data is sized so the composed envelope is exactly one unit over the limit. 'x' needs no
    // escaping, and the assertion below confirms the count.
    request.data = std::wstring(kMaxEnvelopeUnits + 1 - ComposeMessage(request).size(), L'x');
    ASSERT_EQ(ComposeMessage(request).size(), kMaxEnvelopeUnits + 1);
    SendRequest(request);
    SendMarker();
    ASSERT_TRUE(WaitFor(3));
    PumpPending();
    // Only the two registrations and the marker arrived: none of the six refused reports or the
    // oversized request went out in part.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_THAT(received[2], HasSubstr(L"Name='Marker'"));
    // Exactly at the limit it goes out whole.
    request.data.pop_back();
    SendRequest(request);
    ASSERT_TRUE(WaitFor(4));
    EXPECT_EQ(received[3].size(), kMaxEnvelopeUnits);
}

TEST_F(RequestTest, ReceiverNameSelectsTheTitle) {
    // Only the window titled with the suffix gets the registration; the bare title's gets
    // nothing.
    std::vector<std::wstring> atSuffixed;
    // The bare-titled center window stays open alongside this one, so the test shows that the
    // suffix picks the window.
    TestWindow suffixed((std::wstring(kMessageCenterTitle) + L"_other").c_str());
    suffixed.handler = [&](UINT message, WPARAM, LPARAM lParam) {
        if (message != kDataReadyMessage) return false;
        SharedBlockReader block(static_cast<uint32_t>(lParam));
        atSuffixed.push_back(block.text());
        block.Acknowledge();
        return true;
    };
    // The name "other" makes the client look for the title with "_other" appended.
    delegate.name = L"other";
    MessageCenterClient client;
    EXPECT_TRUE(client.Register(&delegate));
    ASSERT_TRUE(PumpUntil([&] { return atSuffixed.size() >= 2; }));
    EXPECT_THAT(atSuffixed[0], HasSubstr(L"Name='RegisterNotify'"));
    EXPECT_THAT(atSuffixed[1], HasSubstr(L"Name='RegisterInterface'"));
    SendMarker();
    ASSERT_TRUE(WaitFor(1));
    PumpPending();
    // The bare-titled center got only the marker.
    EXPECT_EQ(received.size(), 1u);
}

// A message center that stops acknowledging: requests go out up to the bound of unacknowledged
// sections, the next are refused (and logged), and an acknowledgement makes room again.
TEST_F(RequestTest, UnacknowledgedRequestsAreBounded) {
    std::vector<uint32_t> unacknowledged;
    // This handler never acknowledges. It keeps each section handle from the header so the test
    // can acknowledge in its place later.
    center.handler = [&](UINT message, WPARAM, LPARAM lParam) {
        if (message != kDataReadyMessage) return false;
        SharedBlockReader block(static_cast<uint32_t>(lParam));
        received.push_back(block.text());
        unacknowledged.push_back(block.header().senderSectionHandle);
        return true;
    };
    MessageCenterClient client;
    EXPECT_TRUE(client.Register(&delegate));
    // The loop starts at 2 because Register's two messages already hold two sections, so it fills
    // exactly up to kMaxUnacknowledgedSections.
    for (size_t i = 2; i < kMaxUnacknowledgedSections; ++i) EXPECT_EQ(client.GetAccountList(), SendOutcome::Sent) << i;
    EXPECT_EQ(client.GetAccountList(), SendOutcome::TooManyUnacknowledged);
    EXPECT_EQ(client.ReportOpenURLResult(L"s", 1), SendOutcome::TooManyUnacknowledged);
    // Register is refused at the bound as well, because it must send too.
    EXPECT_FALSE(client.Register(&delegate));
    EXPECT_EQ(OutstandingSectionCount(owner.value()), kMaxUnacknowledgedSections);
    ASSERT_TRUE(WaitFor(kMaxUnacknowledgedSections));

    // Acknowledging one section frees one slot, so the next request is sent.
    AcknowledgeSentSection(unacknowledged[0]);
    EXPECT_EQ(client.GetAccountList(), SendOutcome::Sent);
    ASSERT_TRUE(WaitFor(kMaxUnacknowledgedSections + 1));
    // Acknowledging every recorded handle brings the sender's outstanding count back to zero.
    for (uint32_t handle : unacknowledged) AcknowledgeSentSection(handle);
    EXPECT_EQ(OutstandingSectionCount(owner.value()), 0u);
}

TEST_F(RequestTest, EachBuilderTellsWhyNothingWasSent) {
    MessageCenterClient client;
    // Before Register there is no delegate, so nothing is composed.
    EXPECT_EQ(client.GetAccountList(), SendOutcome::NotRegistered);
    EXPECT_TRUE(client.Register(&delegate));
    // 1000 units of session id pass the fragment limit, and a control character cannot appear in
    // XML text.
    EXPECT_EQ(client.ReportOpenURLResult(std::wstring(1000, L'z'), 1), SendOutcome::TooLong);
    EXPECT_EQ(client.ReportOpenURLResult(L"a\x01", 1), SendOutcome::NotXmlText);
    EXPECT_EQ(client.ReportOpenURLResult(L"abc", 1), SendOutcome::Sent);
    // No window carries the title with "_nowhere", so both sending and registering fail.
    delegate.name = L"nowhere";
    EXPECT_EQ(client.ReportOpenURLResult(L"abc", 1), SendOutcome::NoMessageCenter);
    EXPECT_FALSE(client.Register(&delegate));
    // Three texts arrived: the two registrations and the one report that was sent.
    ASSERT_TRUE(WaitFor(3));
}

}  // namespace
