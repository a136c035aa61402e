#include "link/xml_text.h"

#include <cctype>
#include <cstring>

std::wstring EscapeXml(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'\'': out += L"&apos;"; break;
        case L'"': out += L"&quot;"; break;
        // A conforming parser turns these into spaces inside an attribute value; as
        // references they keep their value.
        case L'\t': out += L"&#9;"; break;
        case L'\n': out += L"&#10;"; break;
        case L'\r': out += L"&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

bool XmlCanCarry(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

namespace {

bool StartsWith(const std::string& text, size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() - at < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    }
    return true;
}

// Where the parser takes "<" followed by this byte as an element start.
bool StartsElementName(unsigned char c) { return c >= 127 || std::isalpha(c) || c == '_'; }

// Index just past `terminator` from `from`, or npos.
size_t PastTerminator(const std::string& text, size_t from, const char* terminator) {
    size_t at = text.find(terminator, from);
    return at == std::string::npos ? at : at + std::strlen(terminator);
}

}  // namespace

// Follows the parser's own reading of markup: comments and CDATA run to their terminators,
// other "<!" and "<?" constructs and end tags to the next '>', start tags to the next '>'
// outside a quoted attribute value. Text between markup holds no '<'.
bool NestingWithin(const std::string& text, int maxDepth) {
    int depth = 0;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        if (StartsWith(text, at, "<!--")) {
            at = PastTerminator(text, at + 4, "-->");
        } else if (StartsWith(text, at, "<![CDATA[")) {
            at = PastTerminator(text, at + 9, "]]>");
        } else if (StartsWith(text, at, "</")) {
            if (depth > 0) --depth;
            at = PastTerminator(text, at + 2, ">");
        } else if (at + 1 < text.size() && StartsElementName(static_cast<unsigned char>(text[at + 1]))) {
            if (++depth > maxDepth) return false;
            char quote = 0;
            size_t end = at + 1;
            for (; end < text.size(); ++end) {
                char c = text[end];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (end >= text.size()) break;
            if (text[end - 1] == '/' && !quote) --depth;
            at = end + 1;
        } else {
            // A declaration's quoted values may hold '>', so where it ends is not certain:
            // inside an element that could hide end tags from this count.
            if (depth > 0 && StartsWithNoCase(text, at, "<?xml")) return false;
            at = PastTerminator(text, at + 1, ">");
        }
    }
    return true;
}
