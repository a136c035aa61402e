/*
 * Loads the plug-in DLL and binds its entry points, finds where the DLL is, and names NPError
 * codes. Load first unloads any earlier module, then binds the four exports in turn. The first
 * missing export leaves its name in the error, and Unload then frees the library and clears every
 * pointer, so a module is either fully bound or empty.
 */
#include "plugin_module.h"

#include <vector>

#include "text_utf8.h"

namespace {

const wchar_t kDefaultPluginName[] = L"zezo_daduz.dll";

template <typename F>
bool Bind(HMODULE module, const char* name, F* out, std::string* error) {
    *out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    // Only the first failing export writes the error, because the && chain in Load stops there.
    if (!*out) *error = std::string("the DLL does not export ") + name;
    return *out != nullptr;
}

}  // namespace

bool PluginModule::Load(const std::wstring& path, std::string* error) {
    // Reloading drops the module held before, so one PluginModule never keeps two DLLs.
    Unload();
    // No error dialogs for a DLL that cannot be loaded: the host reports on stderr.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    module_ = LoadLibraryW(path.c_str());
    // Read straight after LoadLibraryW, before the error mode is put back, so the message carries
    // the load's own code.
    DWORD lastError = GetLastError();
    SetErrorMode(oldMode);
    if (!module_) {
        *error = "cannot load " + WideToUtf8(path) + " (error " + std::to_string(lastError) + ")";
        return false;
    }
    if (Bind(module_, "NP_GetEntryPoints", &getEntryPoints_, error) &&
        Bind(module_, "NP_Initialize", &initialize_, error) &&
        Bind(module_, "NP_Shutdown", &shutdown_, error) &&
        Bind(module_, "NP_GetMIMEDescription", &getMimeDescription_, error))
        return true;
    Unload();
    return false;
}

void PluginModule::Unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
    getEntryPoints_ = nullptr;
    initialize_ = nullptr;
    shutdown_ = nullptr;
    getMimeDescription_ = nullptr;
}

std::wstring ResolvePluginPath(const std::wstring& given) {
    std::wstring path = given;
    if (path.empty()) {
        std::vector<wchar_t> self(MAX_PATH);
        DWORD n;
        // GetModuleFileNameW returns the full buffer size when it had to cut the path short, so
        // the buffer doubles (260, 520 and so on) until the path fits.
        while ((n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) == self.size())
            self.resize(self.size() * 2);
        std::wstring exe(self.data(), n);
        size_t slash = exe.find_last_of(L"\\/");
        // The default file sits in the executable's directory; with no slash in the name, it is
        // taken relative to the current directory.
        path = (slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1)) + kDefaultPluginName;
    }
    // Asked with no buffer, GetFullPathNameW gives the length including the terminator; the second
    // call returns it without, so n sizes the string exactly. If either call fails, the path is
    // returned as given.
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> full(n);
    n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    return n ? std::wstring(full.data(), n) : path;
}

std::string DescribeNPError(NPError error) {
    static const char* const kNames[] = {
        "NPERR_NO_ERROR", "NPERR_GENERIC_ERROR", "NPERR_INVALID_INSTANCE_ERROR",
        "NPERR_INVALID_FUNCTABLE_ERROR", "NPERR_MODULE_LOAD_FAILED_ERROR", "NPERR_OUT_OF_MEMORY_ERROR",
        "NPERR_INVALID_PLUGIN_ERROR", "NPERR_INVALID_PLUGIN_DIR_ERROR", "NPERR_INCOMPATIBLE_VERSION_ERROR",
        "NPERR_INVALID_PARAM", "NPERR_INVALID_URL", "NPERR_FILE_NOT_FOUND", "NPERR_NO_DATA",
        "NPERR_STREAM_NOT_SEEKABLE"};
    // Codes index the table directly, so an NPError of 99 reads "unknown error (99)", and so does
    // any negative code.
    std::string name = error >= 0 && error < static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))
                           ? kNames[error] : "unknown error";
    return name + " (" + std::to_string(error) + ")";
}
