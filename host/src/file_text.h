// Reading a whole file, bounded: page scripts and the files a page reads.
#pragma once

#include <cstddef>
#include <string>

// False when the file cannot be opened or read, or is larger than maxBytes.
bool ReadWholeFile(const std::wstring& path, size_t maxBytes, std::string* bytes);
