// The four conversions, and the ANSI ones under the code page the process runs with.
#include <gtest/gtest.h>

#include <windows.h>

#include "frame/text_conversion.h"

TEST(TextConversion, EmptyInputsGiveEmptyOutputs) {
    EXPECT_EQ(WideToUtf8(L""), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(WideToAnsi(nullptr), "");
    EXPECT_EQ(WideToAnsi(L""), "");
    EXPECT_EQ(AnsiToWide(""), L"");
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

TEST(TextConversion, AnsiStopsAtEmbeddedNul) {
    EXPECT_EQ(AnsiToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(WideToAnsi(L"ab\0cd"), "ab");
}

TEST(TextConversion, AnsiFollowsTheProcessCodePage) {
    // The suite runs once under 1252 and once under 936 (see CMakeLists).
    switch (GetACP()) {
    case 1252:
        EXPECT_EQ(WideToAnsi(L"caf\u00E9"), "caf\xE9");
        EXPECT_EQ(WideToAnsi(L"\u4E2D\u0416"), "??");      // not representable
        EXPECT_EQ(AnsiToWide("caf\xE9"), L"caf\u00E9");
        break;
    case 936:
        EXPECT_EQ(WideToAnsi(L"\u4E2D"), "\xD6\xD0");
        EXPECT_EQ(WideToAnsi(L"\u00E9"), "\xA8\xA6");
        EXPECT_EQ(AnsiToWide("\xD6\xD0x"), L"\u4E2Dx");
        break;
    default:
        GTEST_SKIP() << "code page " << GetACP();
    }
}
