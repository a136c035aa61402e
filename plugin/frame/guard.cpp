#include "frame/guard.h"

#include <cstdio>

#include "frame/log.h"

namespace {
constexpr char kErrorCategory[] = "error";
constexpr char kOutOfMemoryText[] = "out of memory";
constexpr char kInternalErrorText[] = "internal error";
}  // namespace

const char* GuardFailureText(GuardFailure failure) noexcept {
    return failure == GuardFailure::OutOfMemory ? kOutOfMemoryText : kInternalErrorText;
}

void LogGuardFailure(const char* edge, GuardFailure failure) noexcept {
    // A fixed buffer: logging an allocation failure must not need an allocation.
    char text[160];
    std::snprintf(text, sizeof text, "%s: %s", edge ? edge : "?", GuardFailureText(failure));
    WriteLog(kErrorCategory, text);
}
