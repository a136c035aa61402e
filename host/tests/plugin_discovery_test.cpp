// Which MIMEType lists name a type: the part of discovery that reads the version resource's text.
#include <gtest/gtest.h>

#include <string>

#include "plugin_discovery.h"

// MimeListHas must find a type in a '|'-separated list, ignoring case and surrounding spaces, and
// report the entry as the list spells it.
TEST(MimeListHas, FindsTheTypeAmongSeveral) {
    struct Case {
        const char* list;
        const char* type;
        bool found;
        const char* spelled;
    };
    // Empty entries are skipped, a ';' does not separate entries, and a type that is a prefix or
    // extension of an entry does not match. An empty type never matches, even against a list
    // holding only a separator.
    const Case cases[] = {
        {"application/x-npulozezodaduz", "application/x-npulozezodaduz", true, "application/x-npulozezodaduz"},
        {"application/x-other|application/x-npulozezodaduz", "application/x-npulozezodaduz", true,
         "application/x-npulozezodaduz"},
        {"application/x-npulozezodaduz|application/x-other", "application/x-other", true, "application/x-other"},
        {" application/x-other | Application/X-NpUloZezoDaduz ", "application/x-npulozezodaduz", true,
         "Application/X-NpUloZezoDaduz"},
        {"|application/x-npulozezodaduz|", "application/x-npulozezodaduz", true, "application/x-npulozezodaduz"},
        {"application/x-npulozezodaduzz", "application/x-npulozezodaduz", false, ""},
        {"application/x-npulozezodadu", "application/x-npulozezodaduz", false, ""},
        {"application/x-other;application/x-npulozezodaduz", "application/x-npulozezodaduz", false, ""},
        {"", "application/x-npulozezodaduz", false, ""},
        {"|", "", false, ""},
        {"application/x-npulozezodaduz", "", false, ""},
    };
    for (const Case& c : cases) {
        // Labels any failure with the list and type, since all cases share one test.
        SCOPED_TRACE(std::string(c.list) + " / " + c.type);
        std::string spelled;
        EXPECT_EQ(MimeListHas(c.list, c.type, &spelled), c.found);
        // On a miss the spelling is expected to stay empty.
        EXPECT_EQ(spelled, c.spelled);
    }
}
