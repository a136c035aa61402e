/*
 * Copies wide text only up to a NUL found within the buffer's given count.
 */
#include "controller/bounded_text.h"

#include <cwchar>

bool TextUpToTerminator(const wchar_t* units, size_t count, std::wstring* text) {
    // A zero count means no terminator, so it is a failure, never an empty text.
    const wchar_t* end = count ? std::wmemchr(units, L'\0', count) : nullptr;
    if (!end) return false;
    text->assign(units, end);
    return true;
}
