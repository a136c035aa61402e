/*
 * Tests the JSON reader and the string writer. It checks that each kind of value parses, that
 * malformed text is refused (bad escapes, raw control characters, malformed UTF-8, trailing
 * content, missing or extra separators), and that surrogate escapes are paired while lone ones are
 * replaced. It also checks the nesting bound, and that JsonString output parses back to the same
 * bytes.
 */
#include "bridge/json_value.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(JsonValue, ReadsEveryKindOfValue) {
    auto value = ParseJson(R"( {"a":[1,-2.5e1,true,false,null,"x"],"b":{},"a2":[]} )");
    ASSERT_TRUE(value);
    const JsonValue* a = value->Find("a");
    // Find returns a pointer to the member, or null when absent, so each lookup is checked before
    // it is dereferenced.
    ASSERT_TRUE(a && a->type == JsonValue::Type::Array);
    ASSERT_EQ(a->items.size(), 6u);
    EXPECT_EQ(a->items[0].number, 1);
    // -2.5e1 reads as the double -25.
    EXPECT_EQ(a->items[1].number, -25);
    EXPECT_TRUE(a->items[2].boolean);
    EXPECT_EQ(a->items[3].type, JsonValue::Type::Bool);
    EXPECT_EQ(a->items[4].type, JsonValue::Type::Null);
    EXPECT_EQ(a->items[5].text, "x");
    EXPECT_EQ(value->Find("b")->type, JsonValue::Type::Object);
    EXPECT_EQ(value->Find("c"), nullptr);
}

TEST(JsonValue, RefusesWhatIsNotJson) {
    const char* bad[] = {
        "", " ", "{", "}", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "01", "1.", ".5", "-", "1e",
        "tru", "nul", "\"abc", "\"\\x\"", "\"\\u12g4\"", "\"tab\there\"", "{} {}", "[1] x", "'a'",
        "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "NaN", "Infinity",
    };
    for (const char* text : bad) EXPECT_FALSE(ParseJson(text)) << text;
}

TEST(JsonValue, DecodesEscapesAndPairsSurrogates) {
    auto value = ParseJson(R"("a\"\\\/\b\f\n\r\t\u00e9\u4e2d\ud83d\ude00")");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, "a\"\\/\b\f\n\r\t\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
    // A lone surrogate, as page script may hold one, becomes U+FFFD; its neighbour stays.
    value = ParseJson(R"("\ud800x\udc00\ud800\u0041")");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, "\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD" "A");
}

TEST(JsonValue, BoundsNesting) {
    // kMaxJsonNesting + 1 nested arrays are the most accepted; one more level is refused.
    std::string deep(kMaxJsonNesting + 1, '['), deeper(kMaxJsonNesting + 2, '[');
    EXPECT_TRUE(ParseJson(deep + std::string(kMaxJsonNesting + 1, ']')));
    EXPECT_FALSE(ParseJson(deeper + std::string(kMaxJsonNesting + 2, ']')));
    // Far deeper input is refused without exhausting the stack.
    EXPECT_FALSE(ParseJson(std::string(1000000, '[')));
}

TEST(JsonValue, WritesStringsThatReadBackTheSame) {
    // Built with explicit length 9 so the embedded NUL and the bytes after it stay in the string,
    // which a bare literal would cut off.
    const std::string texts[] = {"", "plain", "q\"b\\s/", std::string("nul\0ctl\x01\x1f", 9),
                                 "\xE4\xB8\xAD\xF0\x9F\x98\x80 \xC3\xA9", "\r\n\t"};
    for (const std::string& text : texts) {
        auto value = ParseJson(JsonString(text));
        ASSERT_TRUE(value) << JsonString(text);
        EXPECT_EQ(value->text, text);
    }
    EXPECT_EQ(JsonString(std::string("a\x01", 2)), "\"a\\u0001\"");
}

TEST(JsonValue, WritesBrokenUtf8AsReplacementCharacters) {
    // The literal is split so that b is not absorbed into the \xFF hex escape. Both the stray byte
    // and the truncated sequence at the end become U+FFFD, and the output is valid JSON.
    const std::string written = JsonString("a\xFF" "b\xC3");
    EXPECT_EQ(written, "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\"");
    EXPECT_TRUE(ParseJson(written));
}

}  // namespace
