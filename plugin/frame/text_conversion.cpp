#include "text_conversion.h"

#include <climits>

#include <windows.h>

namespace {

// Results are sized from the input; an input too long for that size to fit the platform's
// int converts to nothing rather than to a short text.
bool FitsBuffer(size_t units, size_t factor, size_t extra) {
    return units <= (static_cast<size_t>(INT_MAX) - extra) / factor;
}

constexpr size_t kMalformed = static_cast<size_t>(-1);

// The UTF-8 length of the units up to the first NUL (or all of them), and how many units
// that is; kMalformed at an unpaired surrogate, which is left to the platform's conversion.
size_t Utf8Length(const wchar_t* text, size_t units, size_t* converted) {
    size_t bytes = 0;
    size_t i = 0;
    for (; i < units; ++i) {
        const unsigned c = text[i];
        if (c < 0x80) {
            if (c == 0) break;
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c < 0xD800 || c > 0xDFFF) {
            bytes += 3;
        } else if (c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else {
            return kMalformed;
        }
    }
    *converted = i;
    return bytes;
}

// Writes the UTF-8 form of well-formed units (as measured by Utf8Length).
void EncodeUtf8(const wchar_t* text, size_t units, char* out) {
    auto* at = reinterpret_cast<unsigned char*>(out);
    for (size_t i = 0; i < units; ++i) {
        unsigned c = text[i];
        if (c < 0x80) {
            *at++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *at++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *at++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c < 0xD800 || c > 0xDFFF) {
            *at++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *at++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *at++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
            *at++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *at++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *at++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *at++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
}

}  // namespace

std::string WideToUtf8UpToNul(const wchar_t* text, size_t units) {
    if (!text || units == 0) return std::string();
    size_t converted = 0;
    const size_t bytes = Utf8Length(text, units, &converted);
    if (bytes == kMalformed) {
        // The platform decides what an unpaired surrogate becomes.
        size_t count = 0;
        while (count < units && text[count]) ++count;
        return WideToUtf8(text, count);
    }
    std::string out(bytes, '\0');
    EncodeUtf8(text, converted, &out[0]);
    return out;
}

std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }

std::string WideToUtf8(const wchar_t* text, size_t units) {
    if (!text || units == 0 || units > static_cast<size_t>(INT_MAX)) return std::string();
    const int count = static_cast<int>(units);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, 0, text, count, &out[0], size, nullptr, nullptr);
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

std::wstring Utf8ToWide(const std::string& text) {
    if (text.empty() || !FitsBuffer(text.size(), 1, 1)) return std::wstring();
    // UTF-8 never takes fewer bytes than UTF-16 takes units: n units always suffice.
    std::wstring out(text.size(), L'\0');
    int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0],
                                      static_cast<int>(out.size()));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

bool IsWellFormedUtf8(const char* text, size_t length) {
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = at + length;
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        size_t trail;
        unsigned char low = 0x80, high = 0xBF;   // the allowed range of the first trailing byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            if (lead == 0xE0) low = 0xA0;        // no overlong forms
            if (lead == 0xED) high = 0x9F;       // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;       // nothing above U+10FFFF
        } else {
            return false;
        }
        if (static_cast<size_t>(end - at) <= trail) return false;
        if (at[1] < low || at[1] > high) return false;
        for (size_t i = 2; i <= trail; ++i)
            if (at[i] < 0x80 || at[i] > 0xBF) return false;
        at += trail + 1;
    }
    return true;
}
