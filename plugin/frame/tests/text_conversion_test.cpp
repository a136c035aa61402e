// The UTF-8 conversions, which must not depend on the code page the process runs with.
#include <gtest/gtest.h>

#include "frame/text_conversion.h"

TEST(TextConversion, EmptyInputsGiveEmptyOutputs) {
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
}

TEST(TextConversion, Utf8RoundTrips) {
    struct Case {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"abc", "abc"},
        {L"\u4E2D", "\xE4\xB8\xAD"},                       // one CJK unit, three bytes
        {L"\U0001F600", "\xF0\x9F\x98\x80"},               // a surrogate pair, four bytes
        {L"caf\u00E9", "caf\xC3\xA9"},
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},  // embedded NUL kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8);
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide);
    }
    EXPECT_EQ(Utf8ToWide("\xE4\xB8\xAD").size(), 1u);
}

TEST(TextConversion, UpToNulAgreesWithThePlatformOnEveryKindOfUnit) {
    const std::wstring cases[] = {
        L"",
        L"plain ascii",
        std::wstring(L"stops\0here", 10),
        L"\u00E9\u07FF\u0800\u4E2D\uFFFD\uFFFE\uFFFF",   // each length class up to the BMP's end
        L"\xD83D\xDE00 and \xDBFF\xDFFF",                 // pairs, the last one U+10FFFF
        L"lone high \xD800 in the middle",
        L"lone low \xDC00 in the middle",
        L"high at the end \xDBFF",
        std::wstring(L"high before a NUL \xD800\0\xDC00", 21),
        L"\xDC00\xD800",                                  // a pair the wrong way round
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        const std::wstring beforeNul(text.c_str());
        EXPECT_EQ(WideToUtf8UpToNul(text.data(), text.size()), WideToUtf8(beforeNul));
    }
    EXPECT_EQ(WideToUtf8UpToNul(L"\U0001F600", 1), WideToUtf8(std::wstring(L"\xD83D")));   // a pair cut in two
}

TEST(TextConversion, WellFormedUtf8IsExactlyWhatSurvivesTheTripThroughUtf16) {
    const struct {
        std::string bytes;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"ascii", true},
        {"\xC3\xA9\xDF\xBF\xE0\xA0\x80\xE4\xB8\xAD\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},
        {"\xC0\x80", false},          // overlong NUL
        {"\xC1\xBF", false},          // overlong
        {"\xE0\x9F\xBF", false},      // overlong three-byte form
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF0\x8F\xBF\xBF", false},  // overlong four-byte form
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"\x80", false},              // a trailing byte alone
        {"\xE4\xB8", false},          // cut short
        {"\xE4\x41\xAD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(IsWellFormedUtf8(c.bytes.data(), c.bytes.size()), c.wellFormed);
        // What the check lets through comes back from the platform's conversions unchanged.
        if (c.wellFormed) EXPECT_EQ(WideToUtf8(Utf8ToWide(c.bytes)), c.bytes);
        else EXPECT_NE(WideToUtf8(Utf8ToWide(c.bytes)), c.bytes);
    }
}
