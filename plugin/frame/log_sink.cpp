#include "log_sink.h"

#include <cstdio>
#include <cwchar>

#include "log.h"

namespace {

const wchar_t kFileNameFormat[] = L"%ls\\%ls_%04u%02u%02u_%lu.log";

// Text mode, so that lines end in CR LF and read well in any Windows editor; appending, so
// that a process that reopens the day's file (or one that got a recycled process id) adds
// to it instead of wiping what support asked for.
const wchar_t kOpenMode[] = L"a";

bool IsFolder(const wchar_t* path) noexcept {
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool FieldLogFileName(const wchar_t* folder, const SYSTEMTIME& date, DWORD processId, wchar_t* buffer,
                      size_t capacity) noexcept {
    if (!folder || !buffer || capacity == 0) return false;
    int length = std::swprintf(buffer, capacity, kFileNameFormat, folder, kFieldLogName,
                               static_cast<unsigned>(date.wYear), static_cast<unsigned>(date.wMonth),
                               static_cast<unsigned>(date.wDay), static_cast<unsigned long>(processId));
    if (length < 0 || static_cast<size_t>(length) >= capacity) {
        buffer[0] = L'\0';
        return false;
    }
    return true;
}

bool OpenFieldLog(const wchar_t* folder) noexcept {
    if (!folder || !IsFolder(folder)) return false;
    SYSTEMTIME today;
    GetLocalTime(&today);
    wchar_t path[MAX_PATH];
    if (!FieldLogFileName(folder, today, GetCurrentProcessId(), path, MAX_PATH)) return false;
    // A folder that exists but cannot be written (rights, a full disk, a folder in the file's
    // place) leaves the plug-in working without a log.
    std::FILE* file = _wfopen(path, kOpenMode);
    if (!file) return false;
    AttachLogSink(file);
    return true;
}
