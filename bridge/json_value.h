// A small JSON reader and writer for the native-messaging wire: values as the browser sends
// them (UTF-8 text), parsed with a nesting bound and checked to the last byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };

    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;                                      // UTF-8
    std::vector<JsonValue> items;                          // Array
    std::vector<std::pair<std::string, JsonValue>> members;  // Object, in document order

    // The member of that name (the last one when a name repeats), or null.
    const JsonValue* Find(const std::string& name) const;
};

// Documents nested deeper than this are refused rather than parsed.
constexpr int kMaxJsonNesting = 32;

// The value of a whole document; nothing when the text is not JSON, nests too deep, or holds
// anything after the value. Escaped lone surrogates become U+FFFD; raw bytes that are not
// UTF-8 make the document invalid.
std::optional<JsonValue> ParseJson(const std::string& text);

// Appends text as a JSON string literal (quotes included). Every byte sequence that is not
// UTF-8 is written as U+FFFD, so the output is always valid UTF-8.
void AppendJsonString(std::string& out, const std::string& text);
std::string JsonString(const std::string& text);
