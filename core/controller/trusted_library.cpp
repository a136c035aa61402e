/*
 * Opens the file sharing only reads, verifies its signature through that handle, and loads it
 * while the handle is still open, so the file checked is the file loaded.
 */
#include "controller/trusted_library.h"

#include "controller/code_signature.h"

namespace {

// Closes the handle on every return path, but never INVALID_HANDLE_VALUE, CreateFileW's failure
// value.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

// *module is nulled first, so every failing return leaves it null.
TrustedLoadResult LoadTrustedLibrary(const std::wstring& path, HMODULE* module) {
    *module = nullptr;
    // Readers (the loader among them) may share the file; writers, deleters and renamers
    // may not while we hold it.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return TrustedLoadResult::CannotOpen;
    if (VerifyCodeSignature(file.get(), path.c_str()) != ERROR_SUCCESS)
        return TrustedLoadResult::Untrusted;
    *module = LoadLibraryW(path.c_str());
    return *module ? TrustedLoadResult::Loaded : TrustedLoadResult::LoadFailed;
}
