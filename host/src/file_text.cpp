/*
 * Reads a whole file into a string with one ReadFile call, and refuses any file above the caller's
 * size cap.
 */
#include "file_text.h"

#include <windows.h>

bool ReadWholeFile(const std::wstring& path, size_t maxBytes, std::string* bytes) {
    // Others may go on writing (a transcript grows while a page reads it).
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    // The size is checked against maxBytes before any memory is allocated, so an oversized file
    // costs nothing.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
              static_cast<unsigned long long>(size.QuadPart) <= maxBytes;
    if (ok) {
        bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        // An empty file succeeds without a read. Otherwise every byte must arrive in the one call,
        // so a short read fails.
        ok = bytes->empty() ||
             (ReadFile(file, &(*bytes)[0], static_cast<DWORD>(bytes->size()), &read, nullptr) && read == bytes->size());
    }
    CloseHandle(file);
    return ok;
}
