// The browser's install path as the registry gives it, including values that fill the
// fixed buffer or are not text.
#include <gtest/gtest.h>

#include "controller/browser_path.h"
#include "controller/tests/controller_fixture.h"

namespace {
std::vector<uint8_t> Bytes(const std::wstring& text, bool terminated) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.c_str());
    return std::vector<uint8_t>(bytes, bytes + (text.size() + (terminated ? 1 : 0)) * 2);
}
}  // namespace

TEST(BrowserPath, MissingValueGivesTheBareCommandLineAndALogLine) {
    ScopedBrowserPath value(std::nullopt);
    LogCapture log;
    EXPECT_EQ(MessageCenterCommandLine(), L"-From:DadUdavoz");
    EXPECT_EQ(log.Count("dadudavoz path", "not found in registry."), 1);
}

TEST(BrowserPath, PresentValueGoesIntoTheQuotedArgument) {
    ScopedBrowserPath value(std::wstring(L"C:\\Dadudavoz\\Application"));
    LogCapture log;
    EXPECT_EQ(MessageCenterCommandLine(), L"\"-ChromePath:C:\\Dadudavoz\\Application\" -From:DadUdavoz");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(BrowserPath, ValuesThatDoNotFitOrAreNotTerminatedAreNotAPath) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::optional<std::wstring> expected;
    } cases[] = {
        // 259 units and the terminator: exactly the buffer.
        {"fits", Bytes(std::wstring(259, L'p'), true), std::wstring(259, L'p')},
        // 260 units without a terminator fill the buffer completely.
        {"full, unterminated", Bytes(std::wstring(260, L'p'), false), std::nullopt},
        {"longer than the buffer", Bytes(std::wstring(300, L'p'), true), std::nullopt},
        // An odd byte count leaves the last unit half data, so no terminator is there.
        {"odd, full", std::vector<uint8_t>(519, 'p'), std::nullopt},
        // Text followed by more data: only the text up to the first NUL counts.
        {"embedded NUL", Bytes(std::wstring(L"C:\\B") + L'\0' + L"junk", true), std::wstring(L"C:\\B")},
    };
    for (const Case& c : cases) {
        ScopedBrowserPath value(REG_BINARY, c.bytes);
        EXPECT_EQ(ReadBrowserInstallPath(), c.expected) << c.name;
    }
}
