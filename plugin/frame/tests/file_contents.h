// A whole file's bytes, for tests that read back what the log wrote.
#pragma once

#include <cstdio>
#include <string>

// Empty when the file cannot be opened.
inline std::string FileContents(const std::wstring& path) {
    std::string text;
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return text;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
    std::fclose(file);
    return text;
}
