/*
 * Two checks for putting text into XML. EscapeXml rewrites markup characters and tab, LF and CR as
 * references, so the text only grows. XmlCanCarry finds characters that no escaping can make
 * legal, which is why it is a separate test.
 */
#include "link/xml_text.h"

std::wstring EscapeXml(const std::wstring& text) {
    std::wstring out;
    // Escaping only lengthens the text, so the input size is a lower bound: "a<b" becomes
    // "a&lt;b", 6 characters.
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
            // A high surrogate passes only with a low one right after it, and the pair is skipped
            // as one character; a high one at the end or before any other unit fails.
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}
