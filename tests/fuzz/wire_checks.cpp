/*
 * Checks applied to what the plug-in emits: a UTF-8 validator for byte strings and a strict,
 * non-validating XML reader over UTF-16 text. The reader makes one forward pass. Document first
 * runs Characters over the whole text, then Prolog, one root Element and the trailing Misc. Each
 * step advances the shared position pos_ and returns false at the first violation. Fail keeps only
 * that first reason, which is reported with the position in UTF-16 units.
 */
#include "wire_checks.h"

#include <cstdint>
#include <cwchar>
#include <set>
#include <vector>

// Decodes one sequence at a time from its lead byte. The lead fixes how many continuation bytes
// follow and the smallest code point that length may encode, which is how overlong forms are
// caught: C0 80 decodes to 0, below the two-byte minimum of 0x80, and is refused.
bool IsValidUtf8(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        uint32_t code = 0;
        size_t extra = 0;
        uint32_t least = 0;
        if (b < 0x80) { ++i; continue; }
        if ((b & 0xE0) == 0xC0) { code = b & 0x1F; extra = 1; least = 0x80; }
        else if ((b & 0xF0) == 0xE0) { code = b & 0x0F; extra = 2; least = 0x800; }
        else if ((b & 0xF8) == 0xF0) { code = b & 0x07; extra = 3; least = 0x10000; }
        else return false;
        // A lead needs extra bytes after it. A two-byte lead at the last index leaves size - i
        // equal to 1, so it fails instead of reading past the end.
        if (bytes.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3F);
        }
        // Refuses surrogates encoded directly, such as ED A0 80, which gives 0xD800. It also
        // refuses values above U+10FFFF, such as F4 90 80 80, which gives 0x110000.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

namespace {

// Applied to single UTF-16 units by Characters, where 0xFFFE and 0xFFFF fall outside and surrogate
// pairs are handled before this is reached.
bool IsXmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

bool IsNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0xFFFE && c != 0xFFFF);
}

bool IsNameChar(wchar_t c) {
    return IsNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == 0xB7;
}

// A strict reader of one document. Each Read* leaves pos_ after what it read, or fails.
class XmlReader {
public:
    // Holds a reference, so the text must outlive the reader; IsWellFormedXml uses it within one
    // call.
    explicit XmlReader(const std::wstring& text) : t_(text) {}

    bool Document(std::string* why) {
        // Because Characters runs first, an invalid character is reported even when it lies after
        // a structural fault.
        bool ok = Characters() && Prolog() && Element() && Misc() && (pos_ == t_.size() || Fail("text after the root"));
        if (!ok && why) *why = why_ + " at unit " + std::to_string(pos_);
        return ok;
    }

private:
    bool Fail(const char* what) {
        if (why_.empty()) why_ = what;
        return false;
    }
    bool At(const wchar_t* s) const { return t_.compare(pos_, std::wcslen(s), s) == 0; }
    void SkipSpace() {
        while (pos_ < t_.size() && IsSpace(t_[pos_])) ++pos_;
    }

    // Walks UTF-16 units. A high surrogate must be followed by a low one, and the pair is accepted
    // whole. Any other unit must be an allowed character by itself: D83D DE00 passes, DE00 alone
    // fails, and 0x01 fails.
    bool Characters() {
        for (size_t i = 0; i < t_.size(); ++i) {
            const wchar_t c = t_[i];
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (i + 1 == t_.size() || t_[i + 1] < 0xDC00 || t_[i + 1] > 0xDFFF) return Fail("lone high surrogate");
                ++i;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                return Fail("lone low surrogate");
            } else if (!IsXmlChar(c)) {
                return Fail("character XML does not allow");
            }
        }
        return true;
    }

    bool Name(std::wstring* name) {
        if (pos_ >= t_.size() || !IsNameStart(t_[pos_])) return Fail("name expected");
        size_t start = pos_;
        while (pos_ < t_.size() && IsNameChar(t_[pos_])) ++pos_;
        if (name) *name = t_.substr(start, pos_ - start);
        return true;
    }

    // Reads up to the first ';', so "&;" or a missing ';' counts as unterminated. Without '#', the
    // body must match one of the five predefined names exactly: "&nbsp;" and "&AMP;" both fail.
    bool Reference() {   // at '&'
        ++pos_;
        size_t end = t_.find(L';', pos_);
        if (end == std::wstring::npos || end == pos_) return Fail("unterminated reference");
        std::wstring body = t_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (body[0] != L'#') {
            static const std::set<std::wstring> predefined = {L"amp", L"lt", L"gt", L"apos", L"quot"};
            return predefined.count(body) ? true : Fail("unknown entity");
        }
        // Only a lowercase 'x' marks hexadecimal. "&#X41;" reaches the digit loop at 'X' and fails
        // as a bad digit.
        bool hex = body.size() > 1 && body[1] == L'x';
        size_t digits = hex ? 2 : 1;
        if (body.size() == digits) return Fail("empty character reference");
        uint64_t value = 0;
        for (size_t i = digits; i < body.size(); ++i) {
            wchar_t c = body[i];
            int d = (c >= L'0' && c <= L'9') ? c - L'0'
                    : (hex && c >= L'a' && c <= L'f') ? c - L'a' + 10
                    : (hex && c >= L'A' && c <= L'F') ? c - L'A' + 10 : -1;
            if (d < 0) return Fail("bad digit in character reference");
            value = value * (hex ? 16 : 10) + d;
            // Checking after every digit keeps uint64_t from overflowing on very long references.
            // "&#x110000;" fails at its last digit.
            if (value > 0x10FFFF) return Fail("character reference out of range");
        }
        // Being in range is not enough: "&#0;", "&#xD800;" and "&#xFFFE;" are all refused.
        return IsXmlChar(static_cast<uint32_t>(value)) ? true : Fail("reference to a character XML does not allow");
    }

    bool AttributeValue() {
        if (pos_ >= t_.size() || (t_[pos_] != L'\'' && t_[pos_] != L'"')) return Fail("quoted value expected");
        const wchar_t quote = t_[pos_++];
        while (pos_ < t_.size() && t_[pos_] != quote) {
            if (t_[pos_] == L'<') return Fail("'<' in an attribute value");
            if (t_[pos_] == L'&') {
                if (!Reference()) return false;
            } else {
                ++pos_;
            }
        }
        if (pos_ >= t_.size()) return Fail("unterminated attribute value");
        ++pos_;
        return true;
    }

    // `= 'value'` after an attribute's name, spaces allowed around the '='.
    bool EqualsAndValue() {
        SkipSpace();
        if (pos_ >= t_.size() || t_[pos_] != L'=') return Fail("'=' expected");
        ++pos_;
        SkipSpace();
        return AttributeValue();
    }

    bool Comment() {   // at "<!--"
        pos_ += 4;
        size_t end = t_.find(L"--", pos_);
        if (end == std::wstring::npos) return Fail("unterminated comment");
        // The first "--" must begin the closing "-->", so "<!-- a -- b -->" fails.
        if (end + 2 >= t_.size() || t_[end + 2] != L'>') return Fail("'--' inside a comment");
        pos_ = end + 3;
        return true;
    }

    bool ProcessingInstruction() {   // at "<?"
        pos_ += 2;
        std::wstring target;
        if (!Name(&target)) return false;
        // A target spelled xml in any case is refused here, because the declaration is only valid
        // at the very start, where Prolog reads it.
        if (target.size() == 3 && (target[0] | 0x20) == L'x' && (target[1] | 0x20) == L'm' && (target[2] | 0x20) == L'l')
            return Fail("declaration out of place");
        if (pos_ < t_.size() && !IsSpace(t_[pos_]) && !At(L"?>")) return Fail("bad processing instruction");
        size_t end = t_.find(L"?>", pos_);
        if (end == std::wstring::npos) return Fail("unterminated processing instruction");
        pos_ = end + 2;
        return true;
    }

    bool Misc() {
        for (;;) {
            SkipSpace();
            if (At(L"<!--")) {
                if (!Comment()) return false;
            } else if (At(L"<?")) {
                if (!ProcessingInstruction()) return false;
            } else {
                return true;
            }
        }
    }

    // Names are searched from next onward. This forces the order version, encoding, standalone,
    // and a name that is repeated or out of order is not found and fails.
    bool Declaration() {   // at "<?xml" followed by a space
        pos_ += 5;
        const wchar_t* names[] = {L"version", L"encoding", L"standalone"};
        size_t next = 0;
        for (;;) {
            SkipSpace();
            if (At(L"?>")) {
                pos_ += 2;
                return next > 0 ? true : Fail("declaration without version");
            }
            std::wstring name;
            if (!Name(&name)) return false;
            if (next == 0 && name != names[0]) return Fail("declaration without version");
            size_t k = next;
            while (k < 3 && name != names[k]) ++k;
            if (k == 3) return Fail("bad declaration attribute");
            next = k + 1;
            if (!EqualsAndValue()) return false;
        }
    }

    bool Prolog() {
        // "<?xml" counts as a declaration only when a space follows it. "<?xml?>" goes to Misc and
        // fails as out of place, while "<?xml-stylesheet a?>" passes as an ordinary instruction.
        if (At(L"<?xml") && pos_ + 5 < t_.size() && IsSpace(t_[pos_ + 5]) && !Declaration()) return false;
        if (!Misc()) return false;
        if (At(L"<!DOCTYPE")) return Fail("document type declaration");
        return true;
    }

    // Start tag up to and including '>' or "/>"; *empty tells which.
    bool StartTag(std::wstring* name, bool* empty) {
        ++pos_;   // '<'
        if (!Name(name)) return false;
        std::set<std::wstring> seen;
        for (;;) {
            // Taken before skipping space, so "<a b='1'c='2'>" fails after the first value, while
            // "<a b='1' c='2'>" and "<a >" pass.
            bool spaced = pos_ < t_.size() && IsSpace(t_[pos_]);
            SkipSpace();
            if (At(L"/>")) { pos_ += 2; *empty = true; return true; }
            if (At(L">")) { pos_ += 1; *empty = false; return true; }
            if (!spaced) return Fail("space expected before an attribute");
            std::wstring attribute;
            if (!Name(&attribute)) return false;
            if (!seen.insert(attribute).second) return Fail("attribute repeated");
            if (!EqualsAndValue()) return false;
        }
    }

    bool Element() {
        if (pos_ >= t_.size() || t_[pos_] != L'<') return Fail("root element expected");
        // An explicit stack instead of recursion, so depth is bounded by memory, not by the call
        // stack. The loop ends when the root's end tag pops the last name.
        std::vector<std::wstring> open;
        std::wstring name;
        bool empty = false;
        if (!StartTag(&name, &empty)) return false;
        if (empty) return true;
        open.push_back(name);
        while (!open.empty()) {
            if (pos_ >= t_.size()) return Fail("unclosed element");
            if (At(L"</")) {
                pos_ += 2;
                std::wstring closing;
                if (!Name(&closing)) return false;
                if (closing != open.back()) return Fail("end tag does not match");
                SkipSpace();
                if (!At(L">")) return Fail("'>' expected");
                ++pos_;
                open.pop_back();
            } else if (At(L"<!--")) {
                if (!Comment()) return false;
            } else if (At(L"<![CDATA[")) {
                // CDATA content is skipped unread up to the first "]]>", so markup inside it is
                // never checked.
                size_t end = t_.find(L"]]>", pos_ + 9);
                if (end == std::wstring::npos) return Fail("unterminated CDATA");
                pos_ = end + 3;
            } else if (At(L"<?")) {
                if (!ProcessingInstruction()) return false;
            } else if (At(L"<")) {
                if (!StartTag(&name, &empty)) return false;
                if (!empty) open.push_back(name);
            } else if (At(L"&")) {
                if (!Reference()) return false;
            } else if (At(L"]]>")) {
                return Fail("']]>' in text");
            } else {
                // Any other unit of character data is passed over singly.
                ++pos_;
            }
        }
        return true;
    }

    const std::wstring& t_;
    size_t pos_ = 0;
    std::string why_;
};

}  // namespace

bool IsWellFormedXml(const std::wstring& text, std::string* why) { return XmlReader(text).Document(why); }
