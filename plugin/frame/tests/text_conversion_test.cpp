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
