#include "bridge/json_value.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Chooses the UTF-8 length by the code point's range: U+00E9 becomes 0xC3 0xA9. Callers pass no
// surrogates and nothing above U+10FFFF.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at text[at], or 0 when there is none.
size_t Utf8SequenceLength(const std::string& text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length;
    char32_t c;
    // Lead bytes 0xC0 and 0xC1 can only start overlong forms and 0xF5 or above would exceed
    // U+10FFFF, so they fall to the rejecting branch along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) { length = 2; c = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; c = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; c = lead & 0x07; }
    else return 0;
    // Checks the bounds before any continuation byte is read.
    if (text.size() - at < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF))) return 0;
    // ED A0 80 decodes to 0xD800, a surrogate, and is rejected. The line above rejects E0 80 80,
    // which decodes to 0 and is overlong.
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    return length;
}

class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    std::optional<JsonValue> Document() {
        JsonValue value;
        if (!Value(value, 0)) return std::nullopt;
        SkipSpace();
        // Anything after the value and its trailing whitespace fails the parse: "{} x" is refused.
        if (at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    bool AtEnd() const { return at_ >= text_.size(); }
    // The end of the text reads as '\0', which no branch below matches, so no check reads past the
    // text.
    char Peek() const { return AtEnd() ? '\0' : text_[at_]; }

    void SkipSpace() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
    }

    // Matches a prefix only. In "[truex]" the literal succeeds, then 'x' is neither ',' nor ']',
    // so the array fails.
    bool Literal(const char* word) {
        for (size_t i = 0; word[i]; ++i) {
            if (at_ + i >= text_.size() || text_[at_ + i] != word[i]) return false;
        }
        at_ += std::char_traits<char>::length(word);
        return true;
    }

    bool Value(JsonValue& value, int depth) {
        // The top-level value has depth 0 and each container adds 1, which bounds the recursion.
        if (depth > kMaxJsonNesting) return false;
        SkipSpace();
        switch (Peek()) {
        case '{': return Object(value, depth);
        case '[': return Array(value, depth);
        case '"': value.type = JsonValue::Type::String; return String(value.text);
        case 't': value.type = JsonValue::Type::Bool; value.boolean = true; return Literal("true");
        case 'f': value.type = JsonValue::Type::Bool; value.boolean = false; return Literal("false");
        case 'n': value.type = JsonValue::Type::Null; return Literal("null");
        // Anything else is tried as a number. Number refuses a leading '+', a '.', or '\0' at the
        // end, so empty input fails.
        default: value.type = JsonValue::Type::Number; return Number(value.number);
        }
    }

    bool Object(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Object;
        ++at_;
        SkipSpace();
        // A trailing comma fails: in {"a":1,} the loop finds '}' where a member name's quote must
        // stand.
        if (Peek() == '}') { ++at_; return true; }
        for (;;) {
            SkipSpace();
            std::string name;
            if (Peek() != '"' || !String(name)) return false;
            SkipSpace();
            if (Peek() != ':') return false;
            ++at_;
            JsonValue member;
            if (!Value(member, depth + 1)) return false;
            // Duplicate names are all kept in order; Find chooses among them.
            value.members.emplace_back(std::move(name), std::move(member));
            SkipSpace();
            if (Peek() == ',') { ++at_; continue; }
            if (Peek() == '}') { ++at_; return true; }
            return false;
        }
    }

    bool Array(JsonValue& value, int depth) {
        value.type = JsonValue::Type::Array;
        ++at_;
        SkipSpace();
        if (Peek() == ']') { ++at_; return true; }
        for (;;) {
            JsonValue item;
            if (!Value(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            SkipSpace();
            if (Peek() == ',') { ++at_; continue; }
            if (Peek() == ']') { ++at_; return true; }
            return false;
        }
    }

    bool Hex4(char32_t& unit) {
        // Fewer than four characters left fails before any reading.
        if (text_.size() - at_ < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            unit <<= 4;
            if (c >= '0' && c <= '9') unit |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') unit |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') unit |= static_cast<char32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool String(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (AtEnd()) return false;
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') { ++at_; return true; }
            // Raw control characters must be escaped inside strings.
            if (c < 0x20) return false;
            if (c != '\\') {
                const size_t length = Utf8SequenceLength(text_, at_);
                if (length == 0) return false;
                out.append(text_, at_, length);
                at_ += length;
                continue;
            }
            ++at_;
            if (AtEnd()) return false;
            const char escape = text_[at_++];
            switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                char32_t unit;
                if (!Hex4(unit)) return false;
                if (unit >= 0xD800 && unit <= 0xDBFF && text_.compare(at_, 2, "\\u") == 0) {
                    const size_t save = at_;
                    at_ += 2;
                    char32_t low;
                    if (!Hex4(low)) return false;
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        break;
                    }
                    at_ = save;  // the next escape stands on its own
                }
                // A surrogate left unpaired, whether high or low, becomes U+FFFD, because UTF-8
                // cannot hold it.
                AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
                break;
            }
            default: return false;
            }
        }
    }

    bool Number(double& number) {
        const size_t start = at_;
        if (Peek() == '-') ++at_;
        // A leading zero stands alone, so in "01" the '1' is left over and the enclosing parse
        // fails. "1.", ".5" and "1e" fail here too, while "-0.5e+3" passes.
        if (Peek() == '0') {
            ++at_;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') ++at_;
        } else {
            return false;
        }
        if (Peek() == '.') {
            ++at_;
            if (!(Peek() >= '0' && Peek() <= '9')) return false;
            while (Peek() >= '0' && Peek() <= '9') ++at_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++at_;
            if (Peek() == '+' || Peek() == '-') ++at_;
            if (!(Peek() >= '0' && Peek() <= '9')) return false;
            while (Peek() >= '0' && Peek() <= '9') ++at_;
        }
        // The grammar is checked above; strtod only converts the checked token.
        const std::string token = text_.substr(start, at_ - start);
        number = std::strtod(token.c_str(), nullptr);
        return true;
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::Find(const std::string& name) const {
    if (type != Type::Object) return nullptr;
    // Searching from the end lets the last duplicate win: {"a":1,"a":2} finds 2.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->first == name) return &it->second;
    }
    return nullptr;
}

std::optional<JsonValue> ParseJson(const std::string& text) {
    return Parser(text).Document();
}

void AppendJsonString(std::string& out, const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            }
        } else if (c >= 0x80) {
            const size_t length = Utf8SequenceLength(text, at);
            // Only the bad byte is replaced and skipped, so the bytes after it are examined again:
            // C3 followed by '(' gives U+FFFD then (.
            if (length == 0) {
                AppendUtf8(out, kReplacement);
                ++at;
                continue;
            }
            out.append(text, at, length);
            at += length;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++at;
    }
    out += '"';
}

std::string JsonString(const std::string& text) {
    std::string out;
    AppendJsonString(out, text);
    return out;
}
