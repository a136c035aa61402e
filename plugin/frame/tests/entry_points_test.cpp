// The module's exports and the forwarding of NPP calls, as a browser drives them.
#include <gtest/gtest.h>

#include <cstring>

#include "fake_browser.h"
#include "frame/browser_funcs.h"
#include "frame/entry_points.h"
#include "frame/factory_registry.h"

namespace {

NPPluginFuncs EntryTable() {
    NPPluginFuncs funcs;
    std::memset(&funcs, 0, sizeof funcs);
    funcs.size = sizeof funcs;
    NP_GetEntryPoints(&funcs);
    return funcs;
}

char kMime[] = "application/x-npulozezodaduz";

}  // namespace

TEST(EntryPoints, MimeDescriptionIsTheTypeAlone) {
    EXPECT_STREQ(NP_GetMIMEDescription(), "application/x-npulozezodaduz");
}

TEST(EntryPoints, GetEntryPointsWritesVersionAndThirteenEntriesOnly) {
    NPPluginFuncs funcs;
    // Filling every byte with 0xAB makes any field that NP_GetEntryPoints leaves alone
    // recognisable afterwards. The size of 1234 is a value no real table has, so the check below
    // shows the call keeps the browser's size rather than writing its own.
    std::memset(&funcs, 0xAB, sizeof funcs);
    funcs.size = 1234;
    ASSERT_EQ(NP_GetEntryPoints(&funcs), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.version, 22);
    EXPECT_EQ(funcs.size, 1234);
    // A pointer built from the same 0xAB bytes is what an untouched pointer field looks like.
    // javaClass, gotfocus and didComposite must still equal it, while each of the thirteen NPP
    // entries must differ from it and from null.
    void* untouched;
    std::memset(&untouched, 0xAB, sizeof untouched);
    EXPECT_EQ(funcs.javaClass, untouched);
    EXPECT_EQ(reinterpret_cast<void*>(funcs.gotfocus), untouched);
    EXPECT_EQ(reinterpret_cast<void*>(funcs.didComposite), untouched);
    const void* entries[] = {
        reinterpret_cast<void*>(funcs.newp),       reinterpret_cast<void*>(funcs.destroy),
        reinterpret_cast<void*>(funcs.setwindow),  reinterpret_cast<void*>(funcs.newstream),
        reinterpret_cast<void*>(funcs.destroystream), reinterpret_cast<void*>(funcs.asfile),
        reinterpret_cast<void*>(funcs.writeready), reinterpret_cast<void*>(funcs.write),
        reinterpret_cast<void*>(funcs.print),      reinterpret_cast<void*>(funcs.event),
        reinterpret_cast<void*>(funcs.urlnotify),  reinterpret_cast<void*>(funcs.getvalue),
        reinterpret_cast<void*>(funcs.setvalue)};
    for (const void* entry : entries) {
        EXPECT_NE(entry, untouched);
        EXPECT_NE(entry, nullptr);
    }
}

TEST(EntryPoints, InitializeChecksTheTableAndRegistersOnce) {
    FakeBrowser browser;
    NPNetscapeFuncs* table = browser.table();
    struct Case {
        uint16_t version;
        NPError expected;
    } cases[] = {{0, NPERR_NO_ERROR}, {27, NPERR_NO_ERROR}, {255, NPERR_NO_ERROR},
                 {256, NPERR_INCOMPATIBLE_VERSION_ERROR}, {0x1A00, NPERR_INCOMPATIBLE_VERSION_ERROR}};
    // Each case starts from a table accepted earlier: a refusal must come from the table
    // offered, and must leave the accepted one in place.
    NPNetscapeFuncs accepted = *table;
    // Version 0 is among the accepted values, so this copy passes each time it is offered again
    // and always gives the case a known starting point.
    accepted.version = 0;
    // The cases mark the boundary: 0, 27 and 255 are accepted, while 256 and 0x1A00 are refused.
    // An accepted table becomes BrowserFuncs, and a refused one leaves BrowserFuncs on the copy
    // installed just before.
    for (const Case& c : cases) {
        ASSERT_EQ(NP_Initialize(&accepted), NPERR_NO_ERROR);
        ASSERT_EQ(BrowserFuncs, &accepted);
        table->version = c.version;
        EXPECT_EQ(NP_Initialize(table), c.expected) << c.version;
        EXPECT_EQ(BrowserFuncs, c.expected == NPERR_NO_ERROR ? table : &accepted) << c.version;
    }
    ASSERT_EQ(NP_Initialize(&accepted), NPERR_NO_ERROR);
    // A null table gets its own error code and, like a refused version, leaves the accepted copy
    // in place.
    EXPECT_EQ(NP_Initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(BrowserFuncs, &accepted);
    // NP_Initialize succeeded several times above, yet the registry holds a single entry, keyed by
    // the plug-in's MIME type and naming it.
    ASSERT_EQ(PluginFactoryRegistry().size(), 1u);
    EXPECT_EQ(PluginFactoryRegistry().begin()->first, "application/x-npulozezodaduz");
    EXPECT_EQ(PluginFactoryRegistry().begin()->second.mimeType, "application/x-npulozezodaduz");
}

TEST(EntryPoints, NewCreatesAnInstanceOnlyForTheExactType) {
    FakeBrowser browser;
    ASSERT_EQ(NP_Initialize(browser.table()), NPERR_NO_ERROR);
    NPPluginFuncs funcs = EntryTable();

    // Matching is exact and case-sensitive. The upper-case spelling and an unrelated type both get
    // NPERR_OUT_OF_MEMORY_ERROR, and pdata stays null.
    char upper[] = "APPLICATION/X-NPULOZEZODADUZ";
    char other[] = "application/x-shockwave-flash";
    for (char* type : {upper, other}) {
        NPP_t npp = {};
        EXPECT_EQ(funcs.newp(type, &npp, NP_EMBED, 0, nullptr, nullptr, nullptr),
                  NPERR_OUT_OF_MEMORY_ERROR);
        EXPECT_EQ(npp.pdata, nullptr);
    }

    // Shutting down changes nothing: the factory is still found.
    EXPECT_EQ(NP_Shutdown(), NPERR_NO_ERROR);
    NPP_t npp = {};
    // With the exact type an instance is made and stored in pdata. It is destroyed again so that
    // it does not outlive the NPP on the stack.
    EXPECT_EQ(funcs.newp(kMime, &npp, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
    EXPECT_NE(npp.pdata, nullptr);
    EXPECT_EQ(funcs.destroy(&npp, nullptr), NPERR_NO_ERROR);
}

TEST(EntryPoints, GetValueWithoutInstance) {
    NPPluginFuncs funcs = EntryTable();
    const char* text = nullptr;
    // The name and the description need no instance, so a null NPP is accepted for these two
    // variables.
    EXPECT_EQ(funcs.getvalue(nullptr, NPPVpluginNameString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Ulo Zezo Daduz");
    EXPECT_EQ(funcs.getvalue(nullptr, NPPVpluginDescriptionString, &text), NPERR_NO_ERROR);
    EXPECT_STREQ(text, "Ulo New Mail Notify");

    unsigned char value[4] = {7, 7, 7, 7};
    // NPPVpluginNeedsXEmbed needs an instance. With none it is an error, and value[0] keeping 7
    // shows that nothing was written.
    EXPECT_EQ(funcs.getvalue(nullptr, NPPVpluginNeedsXEmbed, value), NPERR_GENERIC_ERROR);
    EXPECT_EQ(value[0], 7);

    NPP_t empty = {};   // an NPP whose instance data is missing
    // With pdata null, the request for the scriptable object reports success but writes nothing.
    EXPECT_EQ(funcs.getvalue(&empty, NPPVpluginScriptableNPObject, value), NPERR_NO_ERROR);
    EXPECT_EQ(value[0], 7);
}

TEST(EntryPoints, EntriesWithoutInstanceDataAnswerNeutrally) {
    NPPluginFuncs funcs = EntryTable();
    NPP_t empty = {};
    NPWindow window = {};
    // Each entry reached with null instance data returns success or zero. None of them touches its
    // null stream, window or buffer arguments, and the void entries only have to return.
    EXPECT_EQ(funcs.destroy(&empty, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.setwindow(&empty, &window), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.newstream(&empty, nullptr, nullptr, 0, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.destroystream(&empty, nullptr, 0), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.writeready(&empty, nullptr), 0);
    EXPECT_EQ(funcs.write(&empty, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(funcs.event(&empty, nullptr), 0);
    EXPECT_EQ(funcs.setvalue(&empty, NPNVWindowNPObject, nullptr), NPERR_NO_ERROR);
    funcs.asfile(&empty, nullptr, nullptr);
    funcs.print(&empty, nullptr);
    funcs.urlnotify(&empty, nullptr, 0, nullptr);
}
