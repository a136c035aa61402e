/*
 * Turns notification text into a 32-bit integer by skipping white space, reading one sign and a
 * digit run into a 64-bit magnitude, then clamping.
 */
#include "controller/message_number.h"

#include <cwctype>
#include <limits>

int32_t ParseMessageNumber(const std::wstring& text, int32_t emptyValue) {
    if (text.empty()) return emptyValue;
    size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';

    // Accumulate the magnitude, saturating just past the 32-bit range so long digit runs
    // cannot overflow.
    const int64_t saturated = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - L'0');
        // Capping at max+1 still lets "-2147483648" come out exact, while "99999999999" stops at
        // 2147483648 and then clamps to 2147483647.
        if (magnitude > saturated) magnitude = saturated;
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
