/*
 * Builds the two host manifests, writes them beside the running program and points the per-user
 * browser keys at them. At run time, ReadInstalledManifests reads those files back and
 * CallerAllowed checks the browser's arguments against their allow lists. Registration and removal
 * attempt every step even after one fails, and report whether all of them succeeded.
 */
#include "bridge/host_registration.h"

#include <windows.h>

#include "bridge/host_identity.h"
#include "bridge/json_value.h"
#include "base/text_conversion.h"

namespace {

std::wstring ProgramFolder() {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    // GetModuleFileNameW returns MAX_PATH when the path was cut short, so that case counts as
    // failure. An empty folder makes callers skip the files.
    if (length == 0 || length >= MAX_PATH) return std::wstring();
    std::wstring path(buffer, length);
    const size_t slash = path.find_last_of(L"\\/");
    // The trailing separator is kept so that a file name can be appended directly:
    // C:\a\zezo-bridge.exe gives C:\a\.
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Every value passes through JsonString. Only listName goes in raw, and callers pass fixed names.
std::string ManifestText(const char* exePath, const char* listName, const char* entry) {
    std::string text = "{\n  \"name\": " + JsonString(kHostName) + ",\n  \"description\": " +
                       JsonString(kHostDescription) + ",\n  \"path\": " + JsonString(exePath) +
                       ",\n  \"type\": \"stdio\",\n  \"" + listName + "\": [" + JsonString(entry) + "]\n}\n";
    return text;
}

// Matches exact strings only. An empty or unparsable manifest, or one without the list, allows no
// caller.
bool ListHolds(const std::string& manifest, const char* listName, const std::string& value) {
    const std::optional<JsonValue> parsed = ParseJson(manifest);
    if (!parsed) return false;
    const JsonValue* list = parsed->Find(listName);
    if (!list || list->type != JsonValue::Type::Array) return false;
    for (const JsonValue& item : list->items)
        if (item.type == JsonValue::Type::String && item.text == value) return true;
    return false;
}

std::string ReadSmallFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string text;
    LARGE_INTEGER size = {};
    // A file that is empty, of unknown size or over kMaxManifestBytes yields an empty text. A
    // short read clears the text as well.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= kMaxManifestBytes) {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &got, nullptr) || got != text.size())
            text.clear();
    }
    CloseHandle(file);
    return text;
}

bool WriteWholeFile(const std::wstring& path, const std::string& text) {
    // CREATE_ALWAYS replaces any earlier manifest completely rather than overwriting it in part.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

bool SetKeyDefault(const wchar_t* key, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

bool DeleteKey(const wchar_t* key) {
    const LONG status = RegDeleteKeyW(HKEY_CURRENT_USER, key);
    // A key that is already absent counts as removed, so unregistering twice still returns true.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool DeleteIfPresent(const std::wstring& path) {
    // A manifest that is already absent counts as deleted.
    return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::string ChromiumManifestText() {
    return ManifestText(kProgramFile, "allowed_origins", kChromiumExtensionOrigin);
}

std::string FirefoxManifestText() {
    return ManifestText(kProgramFile, "allowed_extensions", kFirefoxExtensionId);
}

bool CallerAllowed(const std::vector<std::string>& arguments, const std::string& chromiumManifest,
                   const std::string& firefoxManifest) {
    if (arguments.empty()) return false;
    const std::string& first = arguments[0];
    // This is a prefix test. A chrome-extension origin is checked only against the Chromium list
    // and never falls through to the Firefox check.
    if (first.rfind("chrome-extension://", 0) == 0) return ListHolds(chromiumManifest, "allowed_origins", first);
    // Firefox's extension id is the second argument, so a single non-origin argument is refused.
    return arguments.size() >= 2 && ListHolds(firefoxManifest, "allowed_extensions", arguments[1]);
}

void ReadInstalledManifests(std::string* chromium, std::string* firefox) {
    const std::wstring folder = ProgramFolder();
    *chromium = folder.empty() ? std::string() : ReadSmallFile(folder + kChromiumManifestFile);
    *firefox = folder.empty() ? std::string() : ReadSmallFile(folder + kFirefoxManifestFile);
}

bool RegisterHost() {
    const std::wstring folder = ProgramFolder();
    if (folder.empty()) return false;
    bool ok = WriteWholeFile(folder + kChromiumManifestFile, ChromiumManifestText());
    // The call comes before && ok so that it still runs after an earlier failure.
    ok = WriteWholeFile(folder + kFirefoxManifestFile, FirefoxManifestText()) && ok;
    ok = SetKeyDefault(kChromeHostsKey, folder + kChromiumManifestFile) && ok;
    ok = SetKeyDefault(kEdgeHostsKey, folder + kChromiumManifestFile) && ok;
    ok = SetKeyDefault(kFirefoxHostsKey, folder + kFirefoxManifestFile) && ok;
    return ok;
}

bool UnregisterHost() {
    const std::wstring folder = ProgramFolder();
    bool ok = DeleteKey(kChromeHostsKey);
    ok = DeleteKey(kEdgeHostsKey) && ok;
    ok = DeleteKey(kFirefoxHostsKey) && ok;
    // The keys are removed even when the folder is unknown; the files only when it is known.
    if (!folder.empty()) {
        ok = DeleteIfPresent(folder + kChromiumManifestFile) && ok;
        ok = DeleteIfPresent(folder + kFirefoxManifestFile) && ok;
    }
    return ok;
}
