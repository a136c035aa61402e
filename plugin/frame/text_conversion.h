// Conversions between the UTF-16 texts the plug-in holds and the encodings it meets at its
// edges: UTF-8 (page script, received messages).
// Each returns a new string; a conversion that fails yields an empty or shorter text.
#pragma once

#include <string>

std::string WideToUtf8(const std::wstring& text);   // every unit kept, embedded NULs too
std::wstring Utf8ToWide(const std::string& text);   // every byte kept, embedded NULs too
