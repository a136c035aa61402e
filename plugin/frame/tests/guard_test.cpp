// The barrier at the plug-in's edges: a failure inside never leaves it, is logged, and each
// entry answers its own defined outcome.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "fake_browser.h"
#include "frame/entry_points.h"
#include "frame/factory_registry.h"
#include "frame/guard.h"
#include "frame/log.h"

namespace {

// The log's lines, read back from a sink attached for the test.
class LogLines {
public:
    // std::tmpfile gives an anonymous read-write file. Attaching it routes the log's lines into it
    // for as long as this object lives, and the destructor detaches it again.
    LogLines() : file_(std::tmpfile()) { AttachLogSink(file_); }
    ~LogLines() { AttachLogSink(nullptr); }
    // A line counts only if the text follows "] " and ends the line, so "[error] edge: out of
    // memory" matches the whole category-and-message part after the time stamp. The file is
    // flushed and rewound to read from the start, then sought to the end so that later log lines
    // land after what was read.
    int Count(const std::string& categoryAndText) {
        std::fflush(file_);
        std::rewind(file_);
        int count = 0;
        char line[512];
        while (std::fgets(line, sizeof line, file_))
            if (std::string(line).find("] " + categoryAndText + "\n") != std::string::npos) ++count;
        std::fseek(file_, 0, SEEK_END);
        return count;
    }

private:
    std::FILE* file_;
};

TEST(Guard, FailuresAreLoggedAndAnsweredWithTheEntrysOutcome) {
    // Each case throws a different kind of failure. std::bad_alloc is logged as out of memory; any
    // other exception, even the non-std int 42, is logged as an internal error. Either way Guarded
    // answers the fallback -1 instead of the callable's 1.
    const struct {
        void (*fail)();
        const char* logged;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "[error] edge: out of memory"},
        {[] { throw std::length_error("too long"); }, "[error] edge: internal error"},
        {[] { throw 42; }, "[error] edge: internal error"},
    };
    for (const auto& c : cases) {
        // A fresh LogLines per case means each count sees only that case's line.
        LogLines log;
        EXPECT_EQ(Guarded("edge", -1, [&] {
                      c.fail();
                      return 1;
                  }),
                  -1);
        EXPECT_EQ(log.Count(c.logged), 1) << c.logged;
    }
    // Without a failure, Guarded hands back the callable's own result.
    EXPECT_EQ(Guarded("edge", -1, [] { return 7; }), 7);
}

TEST(Guard, AFailingFallbackIsContainedToo) {
    LogLines log;
    // Both the call and its failure handler throw std::bad_alloc. The test expects a result of 0,
    // plus exactly one out-of-memory line and one internal-error line under the same category.
    int result = GuardedCall(
        "edge", []() -> int { throw std::bad_alloc(); }, [](GuardFailure) -> int { throw std::bad_alloc(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(log.Count("[error] edge: out of memory"), 1);
    EXPECT_EQ(log.Count("[error] edge: internal error"), 1);
}

// An instance that fails where the test says.
struct FailingPlugin : PluginBase {
    // The counters are static because FailingPlugin objects are created and deleted by the entry
    // layer, and the assertions read them after the object is gone.
    static int destroyed;
    static int failingUnInits;   // UnInit calls that fail before they finish
    static int unInitCalls;
    ~FailingPlugin() override { ++destroyed; }
    // pdata is written before the throw so that the NewThatFails test can check that NPP_New
    // restores the browser's value.
    NPError Init(NPP instance, uint16_t, int16_t, char*[], char*[], NPSavedData*) override {
        instance->pdata = static_cast<PluginBase*>(this);
        throw std::bad_alloc();   // after pdata was written: nothing of it may remain
    }
    // Every call is counted. The first failingUnInits calls throw, so a test can make one teardown
    // attempt fail and watch for the second one.
    NPError UnInit(NPSavedData**) override {
        ++unInitCalls;
        if (failingUnInits > 0) {
            --failingUnInits;
            throw std::bad_alloc();
        }
        return NPERR_NO_ERROR;
    }
    // Each remaining override throws so that each entry's own failure answer can be checked.
    // HandleEvent throws something other than std::bad_alloc to reach the internal-error path.
    NPError SetWindow(NPWindow*) override { throw std::bad_alloc(); }
    NPError GetValue(NPPVariable, void*) override { throw std::bad_alloc(); }
    int32_t WriteReady(NPStream*) override { throw std::bad_alloc(); }
    int16_t HandleEvent(void*) override { throw std::runtime_error("event"); }
    void Print(NPPrint*) override { throw std::bad_alloc(); }
};
int FailingPlugin::destroyed = 0;
int FailingPlugin::failingUnInits = 0;
int FailingPlugin::unInitCalls = 0;

char kFailingMime[] = "application/x-zezo-failing-test";

class GuardedEntries : public ::testing::Test {
protected:
    // This registers a second factory under a test-only MIME type, next to the real one. The
    // counters are reset because static values carry over between tests.
    GuardedEntries() {
        NP_Initialize(browser.table());
        NP_GetEntryPoints(&funcs);
        PluginFactoryRegistry().insert(
            {kFailingMime, PluginFactoryEntry{kFailingMime, [] { return static_cast<PluginBase*>(new FailingPlugin); }}});
        FailingPlugin::destroyed = 0;
        FailingPlugin::unInitCalls = 0;
    }
    // Erasing the entry returns the registry to its single real entry for tests that count it.
    ~GuardedEntries() override { PluginFactoryRegistry().erase(kFailingMime); }

    FakeBrowser browser;
    NPPluginFuncs funcs = {};
    LogLines log;
};

TEST_F(GuardedEntries, NewThatFailsLeavesNothingBehind) {
    NPP_t npp = {};
    int sentinel = 0;
    npp.pdata = &sentinel;   // whatever the browser had there stays
    // newp builds a FailingPlugin whose Init throws. The expected outcome is
    // NPERR_OUT_OF_MEMORY_ERROR, pdata back on the sentinel, the object deleted exactly once, and
    // one log line.
    EXPECT_EQ(funcs.newp(kFailingMime, &npp, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(npp.pdata, &sentinel);
    EXPECT_EQ(FailingPlugin::destroyed, 1);
    EXPECT_EQ(log.Count("[error] NPP_New: out of memory"), 1);
}

TEST_F(GuardedEntries, DestroyAlwaysCompletesItsTeardown) {
    FailingPlugin plugin;
    NPP_t npp = {};
    npp.pdata = static_cast<PluginBase*>(&plugin);
    // One failing UnInit is set up. Destroy still reports success, UnInit runs twice, and the
    // failure is logged once.
    FailingPlugin::failingUnInits = 1;
    EXPECT_EQ(funcs.destroy(&npp, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(FailingPlugin::unInitCalls, 2);   // the failed pass, then the one that finished
    EXPECT_EQ(log.Count("[error] NPP_Destroy: out of memory"), 1);
}

TEST_F(GuardedEntries, EveryOtherEntryAnswersItsFailureValue) {
    FailingPlugin plugin;
    NPP_t npp = {};
    npp.pdata = static_cast<PluginBase*>(&plugin);
    NPWindow window = {};
    void* value = nullptr;
    // The same std::bad_alloc is answered differently per entry. SetWindow gives
    // NPERR_GENERIC_ERROR, while GetValue gives NPERR_OUT_OF_MEMORY_ERROR and leaves value null.
    // WriteReady and HandleEvent answer 0, and Print, which has no result, only logs.
    EXPECT_EQ(funcs.setwindow(&npp, &window), NPERR_GENERIC_ERROR);
    EXPECT_EQ(funcs.getvalue(&npp, NPPVpluginScriptableNPObject, &value), NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(funcs.writeready(&npp, nullptr), 0);
    EXPECT_EQ(funcs.event(&npp, nullptr), 0);
    funcs.print(&npp, nullptr);
    EXPECT_EQ(log.Count("[error] NPP_SetWindow: out of memory"), 1);
    EXPECT_EQ(log.Count("[error] NPP_GetValue: out of memory"), 1);
    EXPECT_EQ(log.Count("[error] NPP_WriteReady: out of memory"), 1);
    EXPECT_EQ(log.Count("[error] NPP_HandleEvent: internal error"), 1);
    EXPECT_EQ(log.Count("[error] NPP_Print: out of memory"), 1);
}

}  // namespace
