// Text between the host's three encodings: UTF-16 (Win32), UTF-8 (NPAPI strings) and
// Duktape's internal form (CESU-8: characters beyond U+FFFF as two encoded surrogates).
#pragma once

#include <cstddef>
#include <string>

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

// Invalid input bytes and lone surrogates become U+FFFD, so the output is always well formed.
std::string Utf8ToCesu8(const char* text, size_t length);
std::string Cesu8ToUtf8(const char* text, size_t length);
