// Numbers carried as text in the message center's notifications ("FrameID", "OpenType").
#pragma once

#include <cstdint>
#include <string>

// emptyValue for an empty text; otherwise a signed base-10 integer read as wcstol does:
// leading white space and one sign allowed, reading stops at the first non-digit, no digits
// give 0, and values beyond the signed 32-bit range clamp to its limits.
int32_t ParseMessageNumber(const std::wstring& text, int32_t emptyValue);
