// Reading fields and account lists out of a parsed message.
#include <gtest/gtest.h>

#include "link/account_records.h"
#include "link/message_readers.h"
#include "link/received_message.h"
#include "link/xml_text.h"

namespace {

// The URL's &amp; is decoded and the CJK character passes through; an absent attribute reads as
// empty, and only the first Data element's text is read, with its references decoded.
TEST(MessageReaders, ReadActionAttributesAndDataText) {
    ReceivedMessage message(
        L"<MessageCenter><Action Name='AutoLoginURL' SessionID='s1' URL='http://x/?a=1&amp;b=\u4e2d'/>"
        L"<Data>form &lt;data&gt;</Data><Data>second</Data></MessageCenter>");
    ASSERT_TRUE(message.parsed());
    EXPECT_EQ(message.actionName(), L"AutoLoginURL");
    EXPECT_EQ(ReadActionAttribute(message.root(), "SessionID"), L"s1");
    EXPECT_EQ(ReadActionAttribute(message.root(), "URL"), L"http://x/?a=1&b=\u4e2d");
    EXPECT_EQ(ReadActionAttribute(message.root(), "FrameID"), L"");
    EXPECT_EQ(ReadDataText(message.root()), L"form <data>");
}

// Each text lacks one part: no Action, a Data holding an element instead of text, or a Name on an
// element that is not Action.
TEST(MessageReaders, MissingPartsReadEmpty) {
    const wchar_t* texts[] = {L"<m/>", L"<m><Data><x/></Data></m>", L"<m><Other Name='A'/></m>"};
    for (const wchar_t* text : texts) {
        ReceivedMessage message(text);
        EXPECT_EQ(message.actionName(), L"") << text;
        EXPECT_EQ(ReadActionAttribute(message.root(), "SessionID"), L"") << text;
        EXPECT_EQ(ReadDataText(message.root()), L"") << text;
    }
    EXPECT_EQ(ReadActionAttribute(TiXmlHandle(nullptr), "Name"), L"");
    EXPECT_EQ(ReadDataText(TiXmlHandle(nullptr)), L"");
}

// Parses in the constructor and releases the records in the destructor body, which runs before
// message and records themselves go.
struct Accounts {
    explicit Accounts(const std::wstring& text) : message(text) { ParseAccountList(message.root(), records); }
    ~Accounts() { DestroyAccountRecords(records); }
    ReceivedMessage message;
    AccountRecordList records;
};

// Expected records: ID 1, ID 2 and the one with only Email; Note, the Account nested under Group
// and the Account in the second Data are skipped, and missing attributes read as empty.
TEST(AccountRecords, AccountsOfTheFirstDataElementInDocumentOrder) {
    Accounts list(
        L"<m><Action Name='OnMailReceived'/><Data>"
        L"<Account ID='1' Email='a@x' NewCount='3' IconIndex='0'/><Note/>"
        L"<Account ID='2' Email='\u4e2d@x'/><Group><Account ID='nested'/></Group>"
        L"<Account Email='only'/></Data><Data><Account ID='second data'/></Data></m>");
    ASSERT_EQ(list.records.size(), 3u);
    EXPECT_EQ(list.records[0]->ID, L"1");
    EXPECT_EQ(list.records[0]->Email, L"a@x");
    EXPECT_EQ(list.records[0]->NewCount, L"3");
    EXPECT_EQ(list.records[0]->IconIndex, L"0");
    EXPECT_EQ(list.records[1]->Email, L"\u4e2d@x");
    EXPECT_EQ(list.records[2]->Email, L"only");
    EXPECT_EQ(list.records[2]->ID, L"");
    EXPECT_EQ(list.records[2]->NewCount, L"");
    EXPECT_EQ(list.records[2]->IconIndex, L"");
}

TEST(AccountRecords, NoDataOrNoDocumentGivesNoRecords) {
    // The last text is never closed, and a document that is not well-formed gives no records
    // either.
    for (const wchar_t* text : {L"<m/>", L"<m><Data/></m>", L"<m><Account ID='1'/></m>", L"<m><Data>"}) {
        Accounts list(text);
        EXPECT_TRUE(list.records.empty()) << text;
    }
}

TEST(AccountRecords, NewCountAsNumber) {
    const struct {
        const wchar_t* text;
        int value;
    } cases[] = {{L"12abc", 12}, {L"", 0}, {L"-3", -3}, {L"  +8", 8}, {L"x1", 0},
                 {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) {
        SE_NOTIFY::IPC_ACCOUNT_MAIL record;
        record.NewCount = c.text;
        EXPECT_EQ(record.GetNewCount(), c.value) << c.text;
    }
    SE_NOTIFY::IPC_ACCOUNT_MAIL record;
    record.NewCount = L"5";
    record.ResetNewCount();
    EXPECT_EQ(record.GetNewCountText(), L"0");
    EXPECT_EQ(record.GetType(), 1);
}

TEST(XmlText, EscapesTheFiveMarkupCharacters) {
    EXPECT_EQ(EscapeXml(L"a&b<c>d'e\"f\u4e2d"), L"a&amp;b&lt;c&gt;d&apos;e&quot;f\u4e2d");
    // Line ends and tabs survive attribute-value normalisation only as references.
    EXPECT_EQ(EscapeXml(L"a\tb\nc\rd"), L"a&#9;b&#10;c&#13;d");
}

TEST(ReceivedMessages, SixtyFourLevelsAreReadAndSixtyFiveAreNot) {
    for (int depth : {64, 65}) {
        SCOPED_TRACE(depth);
        // The root, its "Action" element, and a chain of elements below the root: depth levels.
        std::wstring text = L"<m><Action Name='Deep'/>";
        // For depth 64 the loops add 63 nested a elements under m, giving 64 levels; Action sits
        // beside them and adds none.
        for (int i = 1; i < depth; ++i) text += L"<a>";
        for (int i = 1; i < depth; ++i) text += L"</a>";
        ReceivedMessage message(text + L"</m>");
        // The 65-level text is refused whole, so even its Action name reads empty.
        EXPECT_EQ(message.parsed(), depth == 64);
        EXPECT_EQ(message.actionName(), depth == 64 ? L"Deep" : L"");
    }
}

}  // namespace
