// How deep a received document may nest: the bound is the parser's own, so whatever markup
// surrounds a start tag (quoted values, comments, CDATA, processing instructions,
// declarations), it counts exactly the elements the parser builds.
#include <gtest/gtest.h>

#include <string>

#include "link/protocol.h"
#include "link/received_message.h"

namespace {

std::wstring Repeat(const std::wstring& unit, int count) {
    std::wstring text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

// A message `depth` levels deep (the root counts 1) with `inner` inside its deepest element.
std::wstring Nested(int depth, const std::wstring& inner = L"") {
    return L"<m><Action Name='Deep'/>" + Repeat(L"<a>", depth - 1) + inner + Repeat(L"</a>", depth - 1) + L"</m>";
}

struct Case {
    const char* what;
    std::wstring text;
    bool parsed;
};

void ExpectParsedAsListed(const Case& c) {
    ReceivedMessage message(c.text);
    EXPECT_EQ(message.parsed(), c.parsed) << c.what;
    EXPECT_EQ(message.actionName(), c.parsed ? L"Deep" : L"") << c.what;
}

TEST(ReceivedNesting, BoundIsSixtyFourLevels) {
    static_assert(kMaxReceivedNesting == 64, "the cases below are written for 64 levels");
    const Case cases[] = {
        {"64 levels", Nested(64), true},
        {"65 levels", Nested(64, L"<b/>"), false},
        {"64 levels after a declaration", L"<?xml version='1.0'?>" + Nested(64), true},
        {"200,000 levels", Nested(64, Repeat(L"<b>", 200000) + Repeat(L"</b>", 200000)), false},
        {"200,000 levels never closed", L"<m>" + Repeat(L"<b>", 200000), false},
        {"many siblings are not depth", Nested(63, Repeat(L"<b x='1'/>", 2000)), true},
    };
    for (const Case& c : cases) ExpectParsedAsListed(c);
}

TEST(ReceivedNesting, MarkupThatLooksLikeTagsIsNotCounted) {
    const std::wstring tags = Repeat(L"<b>", 100) + Repeat(L"</a>", 10);
    const Case cases[] = {
        {"comment", Nested(64, L"<!--" + tags + L"-->"), true},
        {"CDATA", Nested(64, L"<![CDATA[" + tags + L"]]>"), true},
        {"single-quoted attribute", Nested(63, L"<b x='" + tags + L"'/>"), true},
        {"double-quoted attribute", Nested(63, L"<b x=\"" + tags + L">\"/>"), true},
        {"unquoted attribute", Nested(63, L"<b x=<c<d<e/>"), true},
        {"declaration value", L"<?xml version='1.0' encoding='" + tags + L"'?>" + Nested(64), true},
        {"upper-case declaration value", L"<?XML version=\"" + tags + L"\"?>" + Nested(64), true},
        {"declaration inside an element", Nested(60, L"<?xml version='>'?>" + Repeat(L"<b>", 4) + Repeat(L"</b>", 4)), true},
        {"processing instruction", Nested(64, L"<?pi <b <b <b ?>"), true},
    };
    for (const Case& c : cases) ExpectParsedAsListed(c);
}

TEST(ReceivedNesting, TagsThatTheParserReadsAsElementsAreCounted) {
    const Case cases[] = {
        // The parser ends these at their first '>', so what follows is markup again.
        {"processing instruction", Nested(64, L"<?pi ><b/>?>"), false},
        {"doctype", Nested(64, L"<!DOCTYPE x '><b/>'>"), false},
        {"declaration inside an element", Nested(60, L"<?xml version='>'?>" + Repeat(L"<b>", 5) + Repeat(L"</b>", 5)), false},
        // A comment or CDATA that ends early hides nothing.
        {"comment closed early", Nested(64, L"<!-- --><b/>-->"), false},
        {"CDATA closed early", Nested(64, L"<![CDATA[]]><b/>]]>"), false},
        // A declaration's value ends at its quote, and the declaration at the next '>'.
        {"declaration value left open", L"<?xml version='?><m x='" + Repeat(L"<a>", 100) + L"'/>", false},
    };
    for (const Case& c : cases) ExpectParsedAsListed(c);
}

}  // namespace
