// Failures where Windows calls the plug-in: the hidden window's procedure answers 0 and logs,
// a received block whose handling fails is still acknowledged, and a page call the browser
// cannot name is skipped without leaking anything.
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controller/hidden_window.h"
#include "fake_message_center.h"
#include "link/shared_section.h"
#include "script/tests/plugin_harness.h"

namespace {

constexpr UINT_PTR kRetryTimer = 1;

std::wstring OpenUrlMessage() {
    return L"<MessageCenter Version='1.0' Kind='1'><Action Name='OpenURL' URL='http://a/' SessionID='s'/>"
           L"</MessageCenter>";
}

bool PumpUntilAcknowledged(FakeMessageCenter& center, size_t count) {
    const DWORD start = GetTickCount();
    while (center.acknowledged.size() < count) {
        FakeMessageCenter::PumpPending();
        if (GetTickCount() - start > 5000) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

TEST(EdgeFailures, RetryTimerThatFailsAnswersZeroAndIsLogged) {
    const struct {
        std::function<void()> fail;
        const char* logged;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "hidden window: out of memory"},
        {[] { throw std::runtime_error("boom"); }, "hidden window: internal error"},
    };
    for (const auto& c : cases) {
        PluginHarness page;
        page.plugin.onEnsure = c.fail;
        EXPECT_EQ(SendMessageW(page.plugin.hiddenWindow, WM_TIMER, kRetryTimer, 0), 0);
        EXPECT_EQ(page.plugin.ensureCalls.size(), 1u);
        EXPECT_EQ(page.log.Count("error", c.logged), 1) << c.logged;
    }
}

TEST(EdgeFailures, BlockWhoseHandlingFailsIsAcknowledgedAndDropped) {
    FakeMessageCenter center;
    PluginHarness page;
    page.fake.pageFunctions.insert("onNpOpenUrl");
    page.fake.onPageCall = [](const PageCall&) { throw std::bad_alloc(); };
    ASSERT_TRUE(center.Send(page.plugin.hiddenWindow, OpenUrlMessage()));
    ASSERT_TRUE(PumpUntilAcknowledged(center, 1));
    EXPECT_EQ(center.UnacknowledgedCount(), 0u);
    EXPECT_EQ(page.log.Count("error", "received block: out of memory"), 1);
    // The reference the notification held on the page's object was given back.
    EXPECT_EQ(page.pageReference->referenceCount, 2u);   // the page's and the instance's

    // The instance goes on: the next block reaches the page.
    page.fake.onPageCall = nullptr;
    page.fake.pageCalls.clear();
    ASSERT_TRUE(center.Send(page.plugin.hiddenWindow, OpenUrlMessage()));
    ASSERT_TRUE(PumpUntilAcknowledged(center, 2));
    ASSERT_EQ(page.fake.pageCalls.size(), 1u);
    EXPECT_EQ(page.fake.pageCalls[0].function, "onNpOpenUrl");
}

TEST(EdgeFailures, PageCallWithoutAnIdentifierIsSkippedAndTheBlockAcknowledged) {
    FakeMessageCenter center;
    PluginHarness page;
    page.fake.pageFunctions.insert("onNpOpenUrl");
    page.fake.failStringIdentifiers = true;
    const uint32_t windowReferences = page.fake.WindowObjectReferences();
    const size_t memory = page.fake.liveAllocations();
    ASSERT_TRUE(center.Send(page.plugin.hiddenWindow, OpenUrlMessage()));
    ASSERT_TRUE(PumpUntilAcknowledged(center, 1));
    EXPECT_TRUE(page.fake.pageCalls.empty());
    EXPECT_EQ(page.fake.WindowObjectReferences(), windowReferences) << "the window object leaked";
    EXPECT_EQ(page.fake.liveAllocations(), memory);
    EXPECT_EQ(center.UnacknowledgedCount(), 0u);
}

}  // namespace
