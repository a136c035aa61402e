/*
 * Drives the seven page methods through PluginHarness and checks what the page sees: the Bool
 * result, whether the call completed, and any exception text. It also checks the plugin actions
 * recorded and the log lines written. The result methods are followed through to a
 * FakeMessageCenter: argument checks come before any send, and refusals answer false with a logged
 * reason. The bound on unacknowledged requests is tested as well. A last test makes a script
 * object with no plugin instance behind it.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fake_message_center.h"
#include "link/protocol.h"
#include "link/shared_section.h"
#include "plugin_harness.h"

namespace {

class PageMethodsTest : public ::testing::Test {
protected:
    PluginHarness page;
    RecordingPlugin& plugin = page.plugin;
    std::vector<std::string>& exceptions = page.fake.exceptions;
};

bool IsBool(const NPVariant& value, bool expected) {
    return value.type == NPVariantType_Bool && value.value.boolValue == expected;
}

TEST_F(PageMethodsTest, RegistersExactlyTheSevenPageMethods) {
    // The page reference is the script object itself, so the same unchecked cast recovers the
    // concrete type.
    auto* object = static_cast<ZezoDaduzScriptObject*>(ScriptObjectBase::FromNPObject(page.pageReference));
    std::vector<std::string> names;
    // methods is a std::map, so the names come back sorted, and the expected list is in that order
    // with the names spelled as registered.
    for (const auto& method : object->methods) names.push_back(method.first);
    EXPECT_EQ(names, (std::vector<std::string>{"MailAddAccout", "MailGetInfos", "MailRead", "MailSetting",
                                                "SendAutoLoginURLResult", "SendAutoLoginWebFormResult",
                                                "SendOpenUrlResult"}));
}

TEST_F(PageMethodsTest, DialogMethodsIgnoreArgumentsAndAnswerWhetherTheRequestWasSent) {
    for (const char* method : {"MailAddAccout", "MailSetting"}) {
        for (uint16_t code : {uint16_t(0), uint16_t(256)}) {
            SCOPED_TRACE(std::string(method) + " code " + std::to_string(code));
            plugin.actions.clear();
            // An action code of 0 answers true and 256 answers false, while the mixed arguments
            // are never looked at.
            plugin.actionCode = code;
            bool completed = false;
            NPVariant result = page.Call(method, {StringArg("x"), NullArg(), IntArg(0)}, &completed);
            EXPECT_TRUE(completed);
            EXPECT_TRUE(IsBool(result, code == 0));
            EXPECT_EQ(plugin.actions, std::vector<std::string>{method});
        }
    }
    EXPECT_TRUE(exceptions.empty());
    // One log line per call: the two codes give two lines for each method.
    EXPECT_EQ(page.log.Count("Script", "MailAddAccout"), 2);
    EXPECT_EQ(page.log.Count("Script", "MailSetting"), 2);
}

struct ArgumentCase {
    const char* label;
    std::vector<NPVariant> args;
    const char* expectedAction;   // null: rejected with "parameter is invalid"
};

// Only a Bool in the first place counts; 1, 1.0 and "true" are not coerced, and extra arguments
// after a Bool are ignored.
TEST_F(PageMethodsTest, MailGetInfosTakesOneBoolean) {
    const std::vector<ArgumentCase> cases = {
        {"none", {}, nullptr},
        {"number 1", {IntArg(1)}, nullptr},
        {"double 1", {DoubleArg(1)}, nullptr},
        {"string", {StringArg("true")}, nullptr},
        {"null", {NullArg()}, nullptr},
        {"true", {BoolArg(true)}, "MailGetInfos(true)"},
        {"false", {BoolArg(false)}, "MailGetInfos(false)"},
        {"true and more", {BoolArg(true), StringArg("ignored")}, "MailGetInfos(true)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        plugin.actions.clear();
        exceptions.clear();
        bool completed = false;
        NPVariant result = page.Call("MailGetInfos", c.args, &completed);
        EXPECT_TRUE(IsBool(result, c.expectedAction != nullptr));
        if (c.expectedAction) {
            EXPECT_TRUE(completed);
            EXPECT_TRUE(exceptions.empty());
            EXPECT_EQ(plugin.actions, std::vector<std::string>{c.expectedAction});
        } else {
            // A rejected argument leaves the call incomplete, sets exactly one exception and
            // triggers no plugin action, yet the result variant still reads as Bool false.
            EXPECT_FALSE(completed);
            EXPECT_EQ(exceptions, std::vector<std::string>{"parameter is invalid"});
            EXPECT_TRUE(plugin.actions.empty());
        }
    }
    // The log line is written before the arguments are looked at.
    EXPECT_EQ(page.log.Count("Script", "MailGetInfos"), static_cast<int>(cases.size()));
}

// The single argument goes through DoubleToInt32 and a result of 0 is rejected. 0.7, -0.7, 2^32
// and NaN all become 0, while 2^32 + 3 becomes 3 and is accepted. A second argument is rejected,
// unlike MailGetInfos.
TEST_F(PageMethodsTest, MailReadTakesExactlyOneNonZeroNumber) {
    const std::vector<ArgumentCase> cases = {
        {"none", {}, nullptr},
        {"zero", {IntArg(0)}, nullptr},
        {"0.7", {DoubleArg(0.7)}, nullptr},
        {"-0.7", {DoubleArg(-0.7)}, nullptr},
        {"2^32 truncates to 0", {DoubleArg(4294967296.0)}, nullptr},
        {"NaN", {DoubleArg(std::nan(""))}, nullptr},
        {"digit string", {StringArg("12")}, nullptr},
        {"true", {BoolArg(true)}, nullptr},
        {"null", {NullArg()}, nullptr},
        {"void", {VoidArg()}, nullptr},
        {"two numbers", {IntArg(7), IntArg(8)}, nullptr},
        {"int 7", {IntArg(7)}, "MailRead(7)"},
        {"3.9", {DoubleArg(3.9)}, "MailRead(3)"},
        {"-2", {IntArg(-2)}, "MailRead(-2)"},
        {"-2.0", {DoubleArg(-2.0)}, "MailRead(-2)"},
        {"2^32 + 3", {DoubleArg(4294967299.0)}, "MailRead(3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        plugin.actions.clear();
        exceptions.clear();
        bool completed = false;
        NPVariant result = page.Call("MailRead", c.args, &completed);
        EXPECT_TRUE(IsBool(result, c.expectedAction != nullptr));
        EXPECT_EQ(completed, c.expectedAction != nullptr);
        if (c.expectedAction) {
            EXPECT_TRUE(exceptions.empty());
            EXPECT_EQ(plugin.actions, std::vector<std::string>{c.expectedAction});
        } else {
            EXPECT_EQ(exceptions, std::vector<std::string>{"parameter is invalid"});
            EXPECT_TRUE(plugin.actions.empty());
        }
    }
}

// When the arguments are valid but the request cannot go out, the call completes and answers false
// with no exception, unlike an argument failure.
TEST_F(PageMethodsTest, RequestMethodsAnswerFalseWithoutExceptionWhenTheMessageCenterIsUnreachable) {
    plugin.actionCode = 256;
    bool completed = false;
    EXPECT_TRUE(IsBool(page.Call("MailRead", {IntArg(4)}, &completed), false));
    EXPECT_TRUE(completed);
    EXPECT_TRUE(IsBool(page.Call("MailGetInfos", {BoolArg(false)}, &completed), false));
    EXPECT_TRUE(completed);
    EXPECT_TRUE(exceptions.empty());
}

const char* const kResultMethods[] = {"SendOpenUrlResult", "SendAutoLoginWebFormResult",
                                      "SendAutoLoginURLResult"};

// The checks run in order, first the count, then argument 0 as a string, then argument 1 as a
// number, and only the first failure is reported. "parameters" (count) and "parameter[n]"
// (position) are distinct texts.
TEST_F(PageMethodsTest, ResultMethodsRejectUnusableArgumentsWithTheFirstFailureOnly) {
    struct RejectCase {
        const char* label;
        std::vector<NPVariant> args;
        const char* exception;
    };
    const std::vector<RejectCase> cases = {
        {"none", {}, "parameters is invalid"},
        {"one", {StringArg("abc")}, "parameters is invalid"},
        {"three", {StringArg("abc"), IntArg(7), IntArg(8)}, "parameters is invalid"},
        {"number then string", {IntArg(5), StringArg("abc")}, "parameter[0] is invalid"},
        {"null then number", {NullArg(), IntArg(5)}, "parameter[0] is invalid"},
        {"two strings", {StringArg("abc"), StringArg("7")}, "parameter[1] is invalid"},
        {"string then boolean", {StringArg("abc"), BoolArg(true)}, "parameter[1] is invalid"},
        {"string then void", {StringArg("abc"), VoidArg()}, "parameter[1] is invalid"},
    };
    plugin.messageCenter = GetDesktopWindow();   // would be reachable: the checks come first
    for (const char* method : kResultMethods) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(method) + ": " + c.label);
            exceptions.clear();
            plugin.ensureCalls.clear();
            // Starting from true shows that the call itself sets completed to false.
            bool completed = true;
            NPVariant result = page.Call(method, c.args, &completed);
            EXPECT_FALSE(completed);
            EXPECT_TRUE(IsBool(result, false));
            EXPECT_EQ(exceptions, std::vector<std::string>{c.exception});
            EXPECT_TRUE(plugin.ensureCalls.empty());
        }
    }
}

TEST_F(PageMethodsTest, ResultMethodsWithoutAMessageCenterAnswerFalseAndSendNothing) {
    FakeMessageCenter center;
    plugin.messageCenter = nullptr;
    for (const char* method : kResultMethods) {
        SCOPED_TRACE(method);
        plugin.ensureCalls.clear();
        bool completed = false;
        NPVariant result = page.Call(method, {StringArg("abc"), IntArg(7)}, &completed);
        EXPECT_TRUE(completed);
        EXPECT_TRUE(IsBool(result, false));
        // Each method makes one ensure call, with false, before it gives up and writes its log
        // line.
        EXPECT_EQ(plugin.ensureCalls, std::vector<bool>{false});
        EXPECT_EQ(page.log.Count("Script", std::string(method) + " not sent: no message-center window"), 1);
    }
    FakeMessageCenter::PumpPending();
    // The fake center was never given to the plugin, so nothing can reach it.
    EXPECT_TRUE(center.blocks.empty());
    EXPECT_TRUE(exceptions.empty());
}

// With a running message center, registered with as the actions do.
class ResultSendingTest : public PageMethodsTest {
protected:
    // Registration sends its own blocks; pumping and then clearing them leaves SentResult to see
    // only the block sent by the test.
    void SetUp() override {
        plugin.messageCenter = center.window();
        plugin.client.Register(&plugin);
        FakeMessageCenter::PumpPending();
        center.blocks.clear();
    }
    // The one block sent since, as (action, SessionID, FrameID).
    std::vector<std::wstring> SentResult() {
        FakeMessageCenter::PumpPending();
        // A count other than 1 comes back as a one-element description, so the comparison failure
        // shows how many blocks arrived.
        if (center.blocks.size() != 1) return {L"blocks: " + std::to_wstring(center.blocks.size())};
        const std::wstring& text = center.blocks[0].text;
        return {EnvelopeAttribute(text, L"Action", L"Name"), EnvelopeAttribute(text, L"Action", L"SessionID"),
                EnvelopeAttribute(text, L"Action", L"FrameID")};
    }
    FakeMessageCenter center;
};

TEST_F(ResultSendingTest, EachResultMethodSendsItsMessageWithSessionAndFrame) {
    // Page method name paired with the Action Name its message carries; the session string becomes
    // SessionID and the number becomes FrameID in decimal.
    const std::pair<const char*, const wchar_t*> methods[] = {
        {"SendOpenUrlResult", L"OpenURLResult"},
        {"SendAutoLoginWebFormResult", L"AutoLoginWebFormResult"},
        {"SendAutoLoginURLResult", L"AutoLoginURLResult"},
    };
    for (const auto& method : methods) {
        SCOPED_TRACE(method.first);
        center.blocks.clear();
        bool completed = false;
        NPVariant result = page.Call(method.first, {StringArg("abc"), IntArg(7)}, &completed);
        EXPECT_TRUE(completed);
        EXPECT_TRUE(IsBool(result, true));
        EXPECT_EQ(SentResult(), (std::vector<std::wstring>{method.second, L"abc", L"7"}));
    }
    // One ensure call per result method, each with false.
    EXPECT_EQ(plugin.ensureCalls, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(exceptions.empty());
}

TEST_F(ResultSendingTest, FrameIdsAreConvertedAndMayBeZeroOrNegative) {
    // FrameID follows the DoubleToInt32 rules: 2.5 gives 2, -3.9 gives -3, 2^31 wraps to INT32_MIN
    // and infinity gives 0.
    const std::pair<NPVariant, const wchar_t*> frames[] = {
        {IntArg(0), L"0"}, {IntArg(-5), L"-5"}, {DoubleArg(2.5), L"2"}, {DoubleArg(-3.9), L"-3"},
        {DoubleArg(2147483648.0), L"-2147483648"}, {DoubleArg(INFINITY), L"0"},
    };
    for (const auto& frame : frames) {
        SCOPED_TRACE(std::string(frame.second, frame.second + wcslen(frame.second)));
        center.blocks.clear();
        page.Call("SendOpenUrlResult", {StringArg(""), frame.first});
        EXPECT_EQ(SentResult(), (std::vector<std::wstring>{L"OpenURLResult", L"", frame.second}));
    }
}

TEST_F(ResultSendingTest, SessionIdKeepsItsNonAsciiCharacters) {
    // U+4E2D, U+00E9 and U+1F600 (a surrogate pair) as UTF-8.
    NPVariant result = page.Call("SendOpenUrlResult", {StringArg("\xE4\xB8\xAD\xC3\xA9\xF0\x9F\x98\x80"), IntArg(1)});
    EXPECT_TRUE(IsBool(result, true));
    EXPECT_EQ(SentResult(), (std::vector<std::wstring>{L"OpenURLResult", L"\u4E2D\u00E9\U0001F600", L"1"}));
}

TEST_F(ResultSendingTest, SessionIdIsTakenByItsLengthNotUpToANul) {
    static const char text[] = {'a', 'b', 'c', 'd'};   // no terminator after the 3 bytes used
    NPVariant session;
    // The variant's length is 3, so the session must end at 'c' even though 'd' follows with no
    // NUL.
    STRINGN_TO_NPVARIANT(text, 3, session);
    page.Call("SendOpenUrlResult", {session, IntArg(1)});
    EXPECT_EQ(SentResult(), (std::vector<std::wstring>{L"OpenURLResult", L"abc", L"1"}));
}

// A result the message center would not get answers false, and the log says why: the page
// must not believe it was handed over.
TEST_F(ResultSendingTest, ResultsRefusedBeforeSendingAnswerFalseAndAreLogged) {
    const std::string tooLong(1000, 'z');
    const struct {
        std::string session;
        const char* reason;
    } refused[] = {
        {tooLong, "text too long for the message"},
        {"a\x01" "b", "text holds characters a message cannot carry"},
        {"\xEF\xBF\xBF", "text holds characters a message cannot carry"},   // U+FFFF
    };
    for (const char* method : kResultMethods) {
        for (const auto& c : refused) {
            SCOPED_TRACE(std::string(method) + " " + c.reason);
            bool completed = false;
            NPVariant result = page.Call(method, {StringArg(c.session.c_str()), IntArg(7)}, &completed);
            EXPECT_TRUE(completed);
            EXPECT_TRUE(IsBool(result, false));
            // The two character cases share one reason, so that line appears twice for each
            // method, hence at least once rather than exactly once.
            EXPECT_GE(page.log.Count("Script", std::string(method) + " not sent: " + c.reason), 1);
        }
    }
    FakeMessageCenter::PumpPending();
    EXPECT_TRUE(center.blocks.empty());
    EXPECT_TRUE(exceptions.empty());
}

TEST_F(ResultSendingTest, ResultsBeyondTheUnacknowledgedBoundAnswerFalse) {
    center.acknowledge = false;
    size_t sent = 0;
    // Two calls past the bound: the first kMaxUnacknowledgedSections are sent and the last two are
    // refused.
    for (size_t i = 0; i < kMaxUnacknowledgedSections + 2; ++i) {
        NPVariant result = page.Call("SendOpenUrlResult", {StringArg("s"), IntArg(1)});
        if (IsBool(result, true)) ++sent;
    }
    // The two registrations of SetUp were acknowledged; everything since waits.
    EXPECT_EQ(sent, kMaxUnacknowledgedSections);
    // Each refusal writes one Script line and one error line, so two refusals give two of each.
    EXPECT_EQ(page.log.Count("Script", "SendOpenUrlResult not sent: too many requests not yet acknowledged"), 2);
    EXPECT_EQ(page.log.Count("error", "the message center has not acknowledged earlier requests: request not sent"), 2);
    FakeMessageCenter::PumpPending();
    EXPECT_EQ(center.blocks.size(), kMaxUnacknowledgedSections);
    // Closes the sections left open by the sends that were never acknowledged.
    CloseAllSentSections();
}

}  // namespace

namespace {

TEST(ScriptObjectWithoutInstance, IsMadeWithNoInstanceBehindIt) {
    // Allocate with no instance still yields an object, and its plugin pointer stays null.
    NPObject* made = ZezoDaduzScriptObject::Allocate(nullptr, &ScriptObjectClass);
    ASSERT_NE(made, nullptr);
    auto* object = static_cast<ZezoDaduzScriptObject*>(ScriptObjectBase::FromNPObject(made));
    EXPECT_EQ(object->plugin, nullptr);
    // The object was not made through NPN_CreateObject, so the test frees it by calling Deallocate
    // directly.
    object->Deallocate();
}

}  // namespace
