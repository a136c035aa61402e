/*
 * Reads a plug-in file's version resource the way a browser does before loading it. The fixed part
 * gives a dotted file version, and the translation table names the string blocks to search for a
 * MIMEType value. Blocks are tried in table order, and the first one holding a non-empty MIMEType
 * wins. Results are gathered in a local copy and written to the caller's info only on success;
 * every failure fills error instead.
 */
#include "version_info.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "text_utf8.h"

namespace {

const wchar_t kTranslationPath[] = L"\\VarFileInfo\\Translation";
const wchar_t kMimeTypeValue[] = L"MIMEType";

struct Translation {
    WORD language;
    WORD codePage;
};

}  // namespace

bool ReadPluginVersionInfo(const std::wstring& path, PluginVersionInfo* info, std::string* error) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        *error = "no version resource (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    // GetFileVersionInfoW needs a buffer at least as large as the size reported above, so the
    // vector is sized to exactly that.
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) {
        *error = "cannot read the version resource (error " + std::to_string(GetLastError()) + ")";
        return false;
    }

    PluginVersionInfo found;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed &&
        fixedSize >= sizeof(VS_FIXEDFILEINFO)) {
        found.fileVersion = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                            std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                            std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                            std::to_string(LOWORD(fixed->dwFileVersionLS));
    }

    Translation* translations = nullptr;
    UINT translationBytes = 0;
    if (!VerQueryValueW(data.data(), kTranslationPath, reinterpret_cast<void**>(&translations),
                        &translationBytes) || !translations || translationBytes < sizeof(Translation)) {
        *error = "the version resource has no translation table";
        return false;
    }
    for (UINT i = 0; i < translationBytes / sizeof(Translation); ++i) {
        wchar_t block[16];
        // The block name is language then code page as four hex digits each, so language 0x0804
        // with code page 0x04b0 gives "080404b0".
        std::swprintf(block, 16, L"%04x%04x", translations[i].language, translations[i].codePage);
        std::wstring query = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + kMimeTypeValue;
        wchar_t* value = nullptr;
        UINT chars = 0;
        if (VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) && value &&
            chars > 0) {
            found.stringBlock = WideToUtf8(block);
            // The reported length may count a terminating NUL, so wcsnlen trims the value at its
            // first NUL within that length.
            found.mimeType = WideToUtf8(std::wstring(value, wcsnlen(value, chars)));
            break;
        }
    }
    if (found.mimeType.empty()) {
        *error = "the version resource has no MIMEType";
        return false;
    }
    *info = found;
    return true;
}
