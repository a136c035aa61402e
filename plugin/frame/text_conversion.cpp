#include "text_conversion.h"

#include <climits>
#include <vector>

#include <windows.h>

namespace {

// Working buffers are sized from the input (3n + 3, n + 1); an input too long for
// that size to fit the platform's int converts to nothing rather than to a short buffer.
bool FitsBuffer(size_t units, size_t factor, size_t extra) {
    return units <= (static_cast<size_t>(INT_MAX) - extra) / factor;
}

}  // namespace

std::string WideToUtf8(const std::wstring& text) {
    if (text.empty() || !FitsBuffer(text.size(), 3, 3)) return std::string();
    std::vector<char> buffer(text.size() * 3 + 3, '\0');
    int written = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      buffer.data(), static_cast<int>(buffer.size()), nullptr, nullptr);
    return std::string(buffer.data(), written > 0 ? static_cast<size_t>(written) : 0);
}

std::wstring Utf8ToWide(const std::string& text) {
    if (text.empty() || !FitsBuffer(text.size(), 1, 1)) return std::wstring();
    std::vector<wchar_t> buffer(text.size() + 1, L'\0');
    int written = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), written > 0 ? static_cast<size_t>(written) : 0);
}
