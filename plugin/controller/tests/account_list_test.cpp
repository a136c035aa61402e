// Account lists delivered through the hidden window as the message center sends them: the
// text the page gets, byte for byte, for many accounts and for texts no ANSI code page holds.
#include <string>

#include <gtest/gtest.h>

#include "controller/tests/notification_sender.h"
#include "fake_message_center.h"
#include "script/tests/plugin_harness.h"

namespace {

class AccountListDelivery : public ::testing::Test {
protected:
    AccountListDelivery() { page.fake.pageFunctions.insert("onNpGetMailInfo"); }

    // The list text the page gets for an "OnMailReceived" notification with these "Account"
    // elements; "<none>" when the page got no single text.
    std::string Deliver(const std::wstring& accounts) {
        page.fake.pageCalls.clear();
        const size_t acknowledged = sender.acknowledged.size();
        sender.Post(page.plugin.hiddenWindow, L"<?xml version='1.0'?><MessageCenter><Action Name='OnMailReceived' "
                                              L"SessionID='s'/><Data>" + accounts + L"</Data></MessageCenter>");
        FakeMessageCenter::PumpPending();
        EXPECT_EQ(sender.acknowledged.size(), acknowledged + 1);
        if (page.fake.pageCalls.size() != 1 || page.fake.pageCalls[0].args.size() != 1) return "<none>";
        return page.fake.pageCalls[0].args[0].text;
    }

    PluginHarness page;
    NotificationSender sender;
};

TEST_F(AccountListDelivery, ManyAccountsGiveTheExactText) {
    std::wstring accounts;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        const std::string id = std::to_string(i * 7919 % 100000);
        const std::string count = std::to_string(i % 13);
        const std::string icon = std::to_string(i % 5);
        const std::string user = "user" + std::to_string(i);
        // Every third account has a non-ASCII address, written out or as a reference.
        const std::wstring wideUser(user.begin(), user.end());
        std::wstring email = wideUser + L"@example.com";
        std::string email8 = user + "@example.com";
        if (i % 3 == 1) {
            email = L"\u4e2d" + wideUser + L"@\u0444.ru";
            email8 = "\xE4\xB8\xAD" + user + "@\xD1\x84.ru";
        } else if (i % 3 == 2) {
            email = wideUser + L"&#xE9;&#x1F600;@x";
            email8 = user + "\xC3\xA9\xF0\x9F\x98\x80@x";
        }
        accounts += L"<Account ID='" + std::wstring(id.begin(), id.end()) + L"' Email='" + email + L"' NewCount='" +
                    std::wstring(count.begin(), count.end()) + L"' IconIndex='" + std::wstring(icon.begin(), icon.end()) +
                    L"'/>";
        expected += id + ";" + email8 + ";" + count + ";" + icon + "|";
    }
    EXPECT_EQ(Deliver(accounts), expected);
}

TEST_F(AccountListDelivery, TextsBeyondAnyAnsiCodePageArriveAsUtf8) {
    const struct {
        const wchar_t* email;   // as written in the message
        const char* text;       // the field as the page gets it
    } cases[] = {
        {L"\u4e2d\u6587@example.cn", "\xE4\xB8\xAD\xE6\x96\x87@example.cn"},
        {L"\u0416\u0443\u043a@mail.ru", "\xD0\x96\xD1\x83\xD0\xBA@mail.ru"},
        {L"caf\u00e9", "caf\xC3\xA9"},
        {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},                  // a pair of surrogates
        {L"&#x1F600;&#20013;", "\xF0\x9F\x98\x80\xE4\xB8\xAD"},
        {L"&#xFFFE;", "\xEF\xBF\xBE"},
        {L"a;b|c", "a;b|c"},
        // References to no character: the parser's bytes for them are no UTF-8, and the page
        // gets what the conversion through UTF-16 makes of them.
        {L"&#xD800;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {L"&#x110000;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Deliver(std::wstring(L"<Account ID='1' Email='") + c.email + L"' NewCount='2' IconIndex='0'/>"),
                  std::string("1;") + c.text + ";2;0|");
    }
}

}  // namespace
