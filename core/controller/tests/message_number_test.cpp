/*
 * Checks ParseMessageNumber: leading whitespace, one optional sign, digits up to the first
 * non-digit, clamping to the int32 range, and the default used only for empty text.
 */
#include <gtest/gtest.h>

#include "controller/message_number.h"

namespace {

TEST(ParseMessageNumber, ReadsLikeWcstolAndClamps) {
    const struct { const wchar_t* text; int32_t expected; } cases[] = {
        {L"7", 7}, {L"-7", -7}, {L"+7", 7}, {L"007", 7},
        {L" 12x", 12}, {L"\t\n 3", 3}, {L"12 34", 12},
        {L"abc", 0}, {L" ", 0}, {L"-", 0}, {L"+-3", 0}, {L"--3", 0}, {L"x12", 0},
        {L"2147483647", 2147483647}, {L"2147483648", 2147483647}, {L"99999999999999999999", 2147483647},
        {L"-2147483648", INT32_MIN}, {L"-2147483649", INT32_MIN}, {L"-99999999999999999999", INT32_MIN},
        {L"\uFF11", 0},   // a full-width digit is no digit here
    };
    // 55 never appears as a result: non-empty text without digits gives 0, not the default.
    for (const auto& c : cases) EXPECT_EQ(ParseMessageNumber(c.text, 55), c.expected) << "text: " << c.text;
}

TEST(ParseMessageNumber, EmptyTextGivesTheDefault) {
    EXPECT_EQ(ParseMessageNumber(L"", 0), 0);
    EXPECT_EQ(ParseMessageNumber(L"", 1), 1);
}

}  // namespace
