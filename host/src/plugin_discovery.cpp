/*
 * Finds the plug-in file for a MIME type from browser-style registrations: each subkey of
 * Software\MozillaPlugins in HKCU, then HKLM, is one candidate. A candidate's Path value is read
 * and expanded, and the file must exist. The MIMEType list in its version resource must contain
 * the type, compared without ASCII case. The first match wins, and every key looked at is kept
 * with a reason so ChoosePluginFile can print the whole search.
 */
#include "plugin_discovery.h"

#include <windows.h>

#include <cstdio>

#include "plugin_module.h"
#include "text_utf8.h"
#include "version_info.h"

namespace {

const wchar_t kRegistrationsKey[] = L"Software\\MozillaPlugins";
const wchar_t kPathValue[] = L"Path";
constexpr DWORD kMaxKeyNameChars = 256;       // registry key names are at most 255 characters
constexpr DWORD kMaxPathValueBytes = 65536;   // more than any real path

struct Hive {
    HKEY root;
    const char* name;
};
// HKCU is scanned first, so a per-user registration wins over a machine-wide one for the same
// type.
const Hive kHives[] = {{HKEY_CURRENT_USER, "HKCU"}, {HKEY_LOCAL_MACHINE, "HKLM"}};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAsciiCaseless(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Only spaces and tabs are trimmed, and an all-blank string becomes empty.
std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The registration's Path value, expanded; false with the reason when it has no usable one.
bool ReadPathValue(HKEY registration, std::wstring* path, std::string* reason) {
    DWORD type = 0;
    DWORD bytes = 0;
    // This sizing call sets bytes to the stored size, including a terminating NUL when the value
    // has one.
    LONG status = RegQueryValueExW(registration, kPathValue, nullptr, &type, nullptr, &bytes);
    if (status != ERROR_SUCCESS) {
        *reason = "no Path value";
        return false;
    }
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
        *reason = "its Path value is not text";
        return false;
    }
    if (bytes < sizeof(wchar_t) || bytes > kMaxPathValueBytes) {
        *reason = "its Path value is empty or too long";
        return false;
    }
    // One more character than asked for: a value stored without its NUL still ends in one.
    std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
    // Example: bytes = 40 gives a 21-element buffer and got = 40. The registry may fill 20
    // characters, and the last element stays NUL.
    DWORD got = static_cast<DWORD>((value.size() - 1) * sizeof(wchar_t));
    status = RegQueryValueExW(registration, kPathValue, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &got);
    // The type is checked again because the value may have changed between the two queries.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
        *reason = "its Path value cannot be read";
        return false;
    }
    std::wstring text(value.data());
    if (type == REG_EXPAND_SZ) {
        // The sizing call returns the needed length in characters, NUL included. The buffer gets
        // one extra.
        DWORD chars = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
        if (chars == 0 || chars > kMaxPathValueBytes) {
            *reason = "its Path value cannot be expanded";
            return false;
        }
        std::vector<wchar_t> expanded(chars + 1, L'\0');
        if (ExpandEnvironmentStringsW(text.c_str(), expanded.data(), chars + 1) == 0) {
            *reason = "its Path value cannot be expanded";
            return false;
        }
        text = expanded.data();
    }
    if (text.empty()) {
        *reason = "its Path value is empty or too long";
        return false;
    }
    *path = text;
    return true;
}

// Looks at one registration: whether its file handles the type. Sets the candidate's path
// and reason; answers whether it does, with the type as the file spells it.
bool Examine(HKEY registration, const std::string& mimeType, PluginCandidate* candidate, std::string* spelled) {
    // Each early return leaves the reason that the report prints for a skipped candidate.
    if (!ReadPathValue(registration, &candidate->path, &candidate->reason)) return false;
    if (GetFileAttributesW(candidate->path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        candidate->reason = "the file does not exist";
        return false;
    }
    PluginVersionInfo info;
    std::string error;
    if (!ReadPluginVersionInfo(candidate->path, &info, &error)) {
        candidate->reason = error;
        return false;
    }
    // spelled gets the list's own spelling, which ChoosePluginFile hands on as the type to use.
    if (!MimeListHas(info.mimeType, mimeType, spelled)) {
        candidate->reason = "it handles " + info.mimeType + ", not " + mimeType;
        return false;
    }
    candidate->reason = "its MIMEType lists " + *spelled + " (file version " + info.fileVersion + ")";
    return true;
}

void ScanHive(const Hive& hive, const std::string& mimeType, PluginDiscovery* found) {
    HKEY registrations = nullptr;
    if (RegOpenKeyExW(hive.root, kRegistrationsKey, 0, KEY_READ, &registrations) != ERROR_SUCCESS) return;
    // Indexes rise until RegEnumKeyExW fails. nameChars is reset on each pass because the call
    // overwrites it with the name's length.
    for (DWORD index = 0;; ++index) {
        wchar_t name[kMaxKeyNameChars];
        DWORD nameChars = kMaxKeyNameChars;
        LONG status = RegEnumKeyExW(registrations, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) continue;  // not a name the registry can hold: skip it
        if (status != ERROR_SUCCESS) break;       // ERROR_NO_MORE_ITEMS, or the key went away
        PluginCandidate candidate;
        candidate.registration = std::string(hive.name) + "\\" + WideToUtf8(kRegistrationsKey) + "\\" +
                                 WideToUtf8(std::wstring(name, nameChars));
        HKEY registration = nullptr;
        // Every subkey becomes a candidate, even one that cannot be opened, so the report and the
        // error's count cover all of them.
        if (RegOpenKeyExW(registrations, name, 0, KEY_READ, &registration) != ERROR_SUCCESS) {
            candidate.reason = "the key cannot be opened";
        } else {
            std::string spelled;
            if (Examine(registration, mimeType, &candidate, &spelled)) {
                // taken becomes the index this candidate will have once it is pushed below. Later
                // matches are kept but only noted.
                if (found->taken < 0) {
                    candidate.taken = true;
                    found->taken = static_cast<int>(found->candidates.size());
                    found->mimeType = spelled;
                } else {
                    candidate.reason += "; an earlier registration was taken";
                }
            }
            RegCloseKey(registration);
        }
        found->candidates.push_back(candidate);
    }
    RegCloseKey(registrations);
}

}  // namespace

// Entries are split on '|' and trimmed. Example: list 'application/x-foo | application/X-Bar' with
// type ' application/x-bar' matches the second entry, and spelled becomes 'application/X-Bar'.
// After the last entry, begin passes list.size() and the loop ends. An empty type never matches.
bool MimeListHas(const std::string& list, const std::string& mimeType, std::string* spelled) {
    std::string wanted = Trimmed(mimeType);
    if (wanted.empty()) return false;
    size_t begin = 0;
    while (begin <= list.size()) {
        size_t end = list.find('|', begin);
        if (end == std::string::npos) end = list.size();
        std::string entry = Trimmed(list.substr(begin, end - begin));
        if (SameAsciiCaseless(entry, wanted)) {
            if (spelled) *spelled = entry;
            return true;
        }
        begin = end + 1;
    }
    return false;
}

PluginDiscovery DiscoverPlugin(const std::string& mimeType) {
    PluginDiscovery found;
    for (const Hive& hive : kHives) ScanHive(hive, mimeType, &found);
    return found;
}

bool ChoosePluginFile(const HostOptions& options, bool report, std::wstring* path, std::string* mimeType,
                      std::string* error) {
    if (options.discoverType.empty()) {
        *path = ResolvePluginPath(options.pluginPath);
        mimeType->clear();
        return true;
    }
    PluginDiscovery found = DiscoverPlugin(options.discoverType);
    if (report) {
        std::printf("Discovery:       %s in HKCU, then HKLM \\%s\n", options.discoverType.c_str(),
                    WideToUtf8(kRegistrationsKey).c_str());
        for (const PluginCandidate& candidate : found.candidates) {
            std::printf("  candidate %s\n", candidate.registration.c_str());
            if (!candidate.path.empty()) std::printf("    path: %s\n", WideToUtf8(candidate.path).c_str());
            std::printf("    %s: %s\n", candidate.taken ? "taken" : "skipped", candidate.reason.c_str());
        }
        if (found.candidates.empty()) std::printf("  no registrations\n");
        std::fflush(stdout);
    }
    if (found.taken < 0) {
        *error = "no registered plug-in handles " + options.discoverType + " (" +
                 std::to_string(found.candidates.size()) + " registration(s) looked at; --info lists them)";
        return false;
    }
    // found.taken is non-negative here, so the index is in range.
    const PluginCandidate& taken = found.candidates[static_cast<size_t>(found.taken)];
    if (report) {
        std::printf("Registration:    %s\n", taken.registration.c_str());
        std::fflush(stdout);
    }
    *path = ResolvePluginPath(taken.path);
    *mimeType = found.mimeType;
    return true;
}
