// Reading the stand-in's own files (accounts, transcript) whole.
#pragma once

#include <string>

// The file's bytes, or false when it cannot be opened.
bool ReadWholeFile(const std::wstring& path, std::string* content);
