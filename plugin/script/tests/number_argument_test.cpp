/*
 * Checks the number conversion used for page arguments. DoubleToInt32 truncates toward zero and
 * keeps the low 32 bits as a signed value, and gives 0 for infinities and NaN. ReadNumberArgument
 * accepts only Int32 and Double variants and otherwise leaves its output as it was.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "fake_browser.h"
#include "script/number_argument.h"

namespace {

TEST(DoubleToInt32, TruncatesTowardZeroAndKeepsTheLow32Bits) {
    const double two63 = 9223372036854775808.0;
    // 2^31 keeps the bit pattern 0x80000000, which reads as INT32_MIN, and -(2^31+1) wraps to
    // 2^31-1.
    const struct { double value; int32_t expected; } cases[] = {
        {3.9, 3}, {-3.9, -3}, {0.7, 0}, {-0.7, 0}, {-0.0, 0},
        {2147483647.0, 2147483647}, {2147483648.0, INT32_MIN}, {-2147483649.0, 2147483647},
        {4294967296.0 + 3, 3}, {-4294967296.0 - 3, -3},
        {1099511627776.0 + 5, 5},                  // 2^40 + 5
        {-two63, 0},                               // -2^63 itself has no low bits set
        {two63, 0}, {two63 * 4, 0}, {-two63 * 4, 0},
        {std::numeric_limits<double>::infinity(), 0}, {-std::numeric_limits<double>::infinity(), 0},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(DoubleToInt32(c.value), c.expected) << c.value;
}

TEST(ReadNumberArgument, OnlyInt32AndDoubleAreNumbers) {
    int32_t number = 99;
    EXPECT_TRUE(ReadNumberArgument(IntArg(-8), &number));
    EXPECT_EQ(number, -8);
    EXPECT_TRUE(ReadNumberArgument(DoubleArg(12.99), &number));
    EXPECT_EQ(number, 12);
    // The reset lets the loop show that a rejected variant leaves the output unchanged.
    number = 99;
    for (const NPVariant& other : {VoidArg(), NullArg(), BoolArg(true), StringArg("12")}) {
        EXPECT_FALSE(ReadNumberArgument(other, &number));
        EXPECT_EQ(number, 99);
    }
}

}  // namespace
