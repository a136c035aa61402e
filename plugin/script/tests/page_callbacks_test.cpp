/*
 * Tests the calls the plugin makes into page script: CallPageFunction, the account list built for
 * onNpGetMailInfo, and the three navigation calls. Each test drives the functions through
 * PluginHarness and reads what the fake browser recorded: the functions called, their argument
 * variants, the releases and the allocations still live. The account tests build a received
 * message out of escaped Account elements and check the exact text handed to the page.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin_harness.h"
#include "link/received_message.h"
#include "link/xml_text.h"
#include "script/page_callbacks.h"

namespace {

class PageCallbacksTest : public ::testing::Test {
protected:
    PageCallbacksTest() {
        // The page functions the fake browser treats as defined; notDefinedByThePage, used below,
        // is not among them.
        page.fake.pageFunctions = {"onNpGetMailInfo", "onNpOpenUrl", "onNpAutoLoginWebForm",
                                   "onNpAutoLoginURL", "probe"};
    }

    // Adds an "Account" element to the message that DeliverAccounts hands over.
    void AddAccount(const std::wstring& id, const std::wstring& email, const std::wstring& newCount,
                    const std::wstring& iconIndex) {
        // The values are escaped so that quotes and separators inside a field reach the message
        // parser as text rather than as markup.
        accounts += L"<Account ID='" + EscapeXml(id) + L"' Email='" + EscapeXml(email) + L"' NewCount='" +
                    EscapeXml(newCount) + L"' IconIndex='" + EscapeXml(iconIndex) + L"'/>";
    }
    // onNpGetMailInfo for a received message holding the accounts added so far.
    void DeliverAccounts() {
        ReceivedMessage message(L"<m><Action Name='OnMailReceived'/><Data>" + accounts + L"</Data></m>");
        ASSERT_TRUE(message.parsed());
        CallGetMailInfo(object, message.root());
    }
    // The one page call made, which must be onNpGetMailInfo with one string argument.
    std::string MailInfoText() {
        EXPECT_EQ(page.fake.pageCalls.size(), 1u);
        // Returning a placeholder instead of indexing keeps a failed expectation from reading past
        // an empty vector.
        if (page.fake.pageCalls.size() != 1) return "<no call>";
        const PageCall& call = page.fake.pageCalls[0];
        EXPECT_EQ(call.function, "onNpGetMailInfo");
        EXPECT_EQ(call.args.size(), 1u);
        if (call.args.size() != 1) return "<no argument>";
        EXPECT_EQ(call.args[0].type, NPVariantType_String);
        return call.args[0].text;
    }

    PluginHarness page;
    ZezoDaduzScriptObject* object = page.plugin.scriptObject;
    std::wstring accounts;
};

TEST_F(PageCallbacksTest, CallPageFunctionPassesTheArgumentsAndReleasesWhatItTook) {
    const uint32_t windowReferences = page.fake.WindowObjectReferences();
    const NPVariant args[] = {IntArg(4), StringArg("text")};
    // A function the page does not define is still called, with the same arguments, and its result
    // is handled the same way.
    for (const char* function : {"probe", "notDefinedByThePage"}) {
        SCOPED_TRACE(function);
        page.fake.pageCalls.clear();
        const int releasedVariants = page.fake.releaseVariantCalls;
        CallPageFunction(object, function, args, 2);
        ASSERT_EQ(page.fake.pageCalls.size(), 1u);
        EXPECT_EQ(page.fake.pageCalls[0].function, function);
        ASSERT_EQ(page.fake.pageCalls[0].args.size(), 2u);
        EXPECT_EQ(page.fake.pageCalls[0].args[0].intValue, 4);
        EXPECT_EQ(page.fake.pageCalls[0].args[1].text, "text");
        // One variant release per call means the call's result variant is released once, and the
        // unchanged window count means the window object taken for the call was given back.
        EXPECT_EQ(page.fake.releaseVariantCalls, releasedVariants + 1);
        EXPECT_EQ(page.fake.WindowObjectReferences(), windowReferences);
    }
}

TEST_F(PageCallbacksTest, NoWindowObjectMeansNoCall) {
    page.fake.windowObjectAvailable = false;
    CallPageFunction(object, "probe", nullptr, 0);
    DeliverAccounts();
    EXPECT_TRUE(page.fake.pageCalls.empty());
    // The account text is never left allocated, even though the call itself is skipped.
    EXPECT_EQ(page.fake.liveAllocations(), 0u);
}

TEST_F(PageCallbacksTest, AccountListTextForOneAccount) {
    AddAccount(L"5", L"alice", L"0", L"2");
    DeliverAccounts();
    std::string text = MailInfoText();
    // Each account becomes ID;Email;NewCount;IconIndex followed by '|': 1+1+5+1+1+1+1+1 = 12 bytes
    // here.
    EXPECT_EQ(text, "5;alice;0;2|");
    EXPECT_EQ(text.size(), 12u);
}

TEST_F(PageCallbacksTest, AccountListTextKeepsOrderAndCopiesSeparatorsUnchanged) {
    AddAccount(L"3", L"alice", L"2", L"1");
    AddAccount(L"7", L"bob", L"0", L"4");
    AddAccount(L"9", L"a;b|c", L"", L"");
    DeliverAccounts();
    // Fields are not escaped for this format: "a;b|c" appears raw, and empty fields give adjacent
    // separators ";;|".
    EXPECT_EQ(MailInfoText(), "3;alice;2;1|7;bob;0;4|9;a;b|c;;|");
}

TEST_F(PageCallbacksTest, NoAccountsGiveAnEmptyString) {
    DeliverAccounts();
    EXPECT_EQ(MailInfoText(), "");
    EXPECT_EQ(page.fake.liveAllocations(), 0u);
}

TEST_F(PageCallbacksTest, AccountFieldsReachThePageAsUtf8) {
    AddAccount(L"1", L"\u4E2D@\u00E9.example", L"3", L"0");
    DeliverAccounts();
    // U+4E2D becomes the bytes E4 B8 AD and U+00E9 becomes C3 A9, and ASCII passes through
    // unchanged.
    EXPECT_EQ(MailInfoText(), "1;\xE4\xB8\xAD@\xC3\xA9.example;3;0|");
}

TEST_F(PageCallbacksTest, LongFieldsAreDeliveredWholeAndTheBufferIsFreed) {
    // Far more than 512 bytes for one account: the text must not run past its buffer.
    const std::wstring longEmail(6000, L'x');
    const std::wstring longId(3000, L'\u4E2D');   // 3 UTF-8 bytes each
    AddAccount(longId, longEmail, L"1", L"2");
    AddAccount(L"8", L"bob", L"0", L"1");
    DeliverAccounts();
    std::string expected;
    for (int i = 0; i < 3000; ++i) expected += "\xE4\xB8\xAD";
    // 3000 × 3 bytes of id, 1 separator, 6000 bytes of email and ";1;2|8;bob;0;1|" make 15016
    // bytes in all.
    expected += ";" + std::string(6000, 'x') + ";1;2|8;bob;0;1|";
    EXPECT_EQ(MailInfoText(), expected);
    EXPECT_EQ(page.fake.liveAllocations(), 0u);
}

TEST_F(PageCallbacksTest, FailedAllocationSkipsTheCall) {
    AddAccount(L"5", L"alice", L"0", L"2");
    page.fake.failMemAlloc = true;
    DeliverAccounts();
    // Allocation is turned back on right after delivery, so that the checks and the fixture's
    // teardown run against a working fake.
    page.fake.failMemAlloc = false;
    EXPECT_TRUE(page.fake.pageCalls.empty());
}

TEST_F(PageCallbacksTest, NavigationCallsPassTheirArgumentsInOrder) {
    // Strings arrive as UTF-8 String variants and the numbers as Int32 variants, in the order they
    // are passed.
    CallOpenUrl(object, L"http://mail.example/\u4E2D", L"s1", 3, 1);
    CallAutoLoginWebForm(object, L"", -4, 0, L"<form/>");
    CallAutoLoginURL(object, L"http://login.example", L"s2", 0, 2, L"user=a&p=b");
    const auto& calls = page.fake.pageCalls;
    ASSERT_EQ(calls.size(), 3u);

    EXPECT_EQ(calls[0].function, "onNpOpenUrl");
    ASSERT_EQ(calls[0].args.size(), 4u);
    EXPECT_EQ(calls[0].args[0].type, NPVariantType_String);
    EXPECT_EQ(calls[0].args[0].text, "http://mail.example/\xE4\xB8\xAD");
    EXPECT_EQ(calls[0].args[1].text, "s1");
    EXPECT_EQ(calls[0].args[2].type, NPVariantType_Int32);
    EXPECT_EQ(calls[0].args[2].intValue, 3);
    EXPECT_EQ(calls[0].args[3].type, NPVariantType_Int32);
    EXPECT_EQ(calls[0].args[3].intValue, 1);

    EXPECT_EQ(calls[1].function, "onNpAutoLoginWebForm");
    ASSERT_EQ(calls[1].args.size(), 4u);
    EXPECT_EQ(calls[1].args[0].type, NPVariantType_String);
    EXPECT_EQ(calls[1].args[0].text, "");   // an empty session id is still passed
    EXPECT_EQ(calls[1].args[1].intValue, -4);
    EXPECT_EQ(calls[1].args[2].intValue, 0);
    EXPECT_EQ(calls[1].args[3].type, NPVariantType_String);
    EXPECT_EQ(calls[1].args[3].text, "<form/>");

    EXPECT_EQ(calls[2].function, "onNpAutoLoginURL");
    ASSERT_EQ(calls[2].args.size(), 5u);
    EXPECT_EQ(calls[2].args[0].text, "http://login.example");
    EXPECT_EQ(calls[2].args[1].text, "s2");
    EXPECT_EQ(calls[2].args[2].intValue, 0);
    EXPECT_EQ(calls[2].args[3].intValue, 2);
    EXPECT_EQ(calls[2].args[4].text, "user=a&p=b");
}

}  // namespace
