// Text from a fixed buffer that the platform may have filled completely: only up to a
// terminator that is really inside the buffer.
#pragma once

#include <cstddef>
#include <string>

// The units before the first NUL among units[0..count); false when there is none (a full
// buffer is a failure, not a longer text).
bool TextUpToTerminator(const wchar_t* units, size_t count, std::wstring* text);
