// Conversions between the UTF-16 texts the plug-in holds and the encodings it meets at its
// edges: UTF-8 (page script, received messages).
// Each returns a new string; a conversion that fails yields an empty or shorter text.
#pragma once

#include <string>

std::string WideToUtf8(const std::wstring& text);   // every unit kept, embedded NULs too
// The same for `units` units at text, into a string of exactly the converted size: large
// texts are converted straight from where they lie, with no working buffer beside them.
std::string WideToUtf8(const wchar_t* text, size_t units);
// The same up to the first NUL unit (or all `units` when there is none).
std::string WideToUtf8UpToNul(const wchar_t* text, size_t units);
std::wstring Utf8ToWide(const std::string& text);   // every byte kept, embedded NULs too

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or value beyond
// U+10FFFF): text that a conversion to UTF-16 and back leaves exactly as it is.
bool IsWellFormedUtf8(const char* text, size_t length);
