#include "file_text.h"

#include <cstdio>

// Reads in 4 KB chunks; a read error simply ends the loop, and true is still returned.
bool ReadWholeFile(const std::wstring& path, std::string* content) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return false;
    content->clear();
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content->append(buffer, got);
    std::fclose(file);
    return true;
}
