/*
 * Checks three controller helpers with fixed inputs: the launch throttle's gap test across the
 * tick-count wrap, reading wide text only up to a terminator within a given length, and the
 * message-center command line built with or without a browser path.
 */
#include <gtest/gtest.h>

#include "controller/bounded_text.h"
#include "controller/browser_path.h"
#include "controller/launch_state.h"

// The gap is now minus last in unsigned 32-bit arithmetic. For example, 0x100 - 0xFFFFFF00 wraps
// to 0x200 = 512, past 500, while 0xF0 gives 496, and 9000 - 10000 wraps to about 4.29 billion.
TEST(LaunchThrottle, OpensOnlyAfterMoreThan500MsAcrossTheTickCountWrap) {
    struct Case {
        uint32_t now, last;
        bool open;
    } cases[] = {
        {10000, 10000, false},
        {10500, 10000, false},       // exactly 500: still held back
        {10501, 10000, true},
        {9000, 10000, true},         // clock behind the last launch: a huge unsigned gap
        {0x000000F0u, 0xFFFFFF00u, false},  // 496 ms across the wrap
        {0x00000100u, 0xFFFFFF00u, true},   // 512 ms across the wrap
        {600, 0, true},              // no launch yet in the process
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaunchThrottleOpen(c.now, c.last), c.open) << c.now << " after " << c.last;
}

// A terminator in the final unit still counts. With no terminator within the length, or a zero
// length, the call fails and leaves the text unchanged.
TEST(BoundedText, ReadsOnlyUpToATerminatorInsideTheBuffer) {
    const wchar_t withTerminator[6] = {L'a', L'b', L'c', 0, L'x', 0};
    const wchar_t lastUnit[4] = {L'a', L'b', L'c', 0};
    const wchar_t full[4] = {L'a', L'b', L'c', L'd'};
    std::wstring text = L"unchanged";
    EXPECT_TRUE(TextUpToTerminator(withTerminator, 6, &text));
    EXPECT_EQ(text, L"abc");
    EXPECT_TRUE(TextUpToTerminator(lastUnit, 4, &text));
    EXPECT_EQ(text, L"abc");
    text = L"unchanged";
    EXPECT_FALSE(TextUpToTerminator(full, 4, &text));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_FALSE(TextUpToTerminator(full, 0, &text));
}

// An empty path still yields a quoted, empty -ChromePath argument; only nullopt leaves it out.
TEST(MessageCenterCommandLine, QuotesTheBrowserPathArgumentOrLeavesItOut) {
    EXPECT_EQ(BuildMessageCenterCommandLine(std::nullopt), L"-From:DadUdavoz");
    EXPECT_EQ(BuildMessageCenterCommandLine(std::wstring(L"C:\\Program Files\\Dadudavoz")),
              L"\"-ChromePath:C:\\Program Files\\Dadudavoz\" -From:DadUdavoz");
    EXPECT_EQ(BuildMessageCenterCommandLine(std::wstring()), L"\"-ChromePath:\" -From:DadUdavoz");
}
