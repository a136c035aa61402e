/*
 * Converts text between UTF-16, UTF-8 and CESU-8. The wide conversions call Win32 twice, once for
 * the length and once to fill. The CESU-8 ones decode each sequence with DecodeOne and re-encode
 * it with Encode: characters above U+FFFF are split into surrogate pairs one way and joined from
 * pairs the other way.
 */
#include "text_utf8.h"

#include <windows.h>

#include <vector>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence (surrogate code points allowed, as CESU-8 carries them).
char32_t DecodeOne(const unsigned char* s, size_t length, size_t* i) {
    unsigned char lead = s[*i];
    int extra;
    char32_t cp;
    // Each malformed case consumes only the lead byte, so every continuation byte after it then
    // yields its own U+FFFD.
    if (lead < 0x80) { ++*i; return lead; }
    // C0 and C1 could only start overlong two-byte forms, and F5 to FF start no sequence at all.
    if (lead >= 0xC2 && lead <= 0xDF) { extra = 1; cp = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) { extra = 2; cp = lead & 0x0F; }
    else if (lead >= 0xF0 && lead <= 0xF4) { extra = 3; cp = lead & 0x07; }
    else { ++*i; return kReplacement; }
    // The last continuation byte sits at *i + extra, so that index must be below length.
    if (*i + extra >= length) { ++*i; return kReplacement; }  // cut short
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = s[*i + k];
        if ((c & 0xC0) != 0x80) { ++*i; return kReplacement; }
        cp = (cp << 6) | (c & 0x3F);
    }
    static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms fail here: E0 80 80 builds 0 with two extra bytes, which is below 0x800.
    // Surrogates pass, as CESU-8 needs.
    if (cp < kMin[extra] || cp > 0x10FFFF) { ++*i; return kReplacement; }
    *i += extra + 1;
    return cp;
}

void Encode(char32_t cp, std::string* out) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsSurrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    // If the first call gives zero or a negative length, the result is an empty string.
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n,
                            nullptr, nullptr);
    return out;
}

std::wstring Utf8ToWide(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string Utf8ToCesu8(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        char32_t cp = DecodeOne(s, length, &i);
        if (IsSurrogate(cp)) cp = kReplacement;  // UTF-8 never carries surrogates
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00, each written as
            // a three-byte form.
            Encode(0xD800 + ((cp - 0x10000) >> 10), &out);
            Encode(0xDC00 + ((cp - 0x10000) & 0x3FF), &out);
        } else {
            Encode(cp, &out);
        }
    }
    return out;
}

std::string Cesu8ToUtf8(const char* text, size_t length) {
    std::string out;
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        char32_t cp = DecodeOne(s, length, &i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            size_t next = i;
            // The next sequence is read on a copy of the index and consumed only if it is a low
            // surrogate; otherwise the high surrogate alone becomes U+FFFD and the next sequence
            // is decoded on its own.
            char32_t low = next < length ? DecodeOne(s, length, &next) : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i = next;
            } else {
                cp = kReplacement;
            }
        } else if (IsSurrogate(cp)) {
            cp = kReplacement;
        }
        Encode(cp, &out);
    }
    return out;
}
