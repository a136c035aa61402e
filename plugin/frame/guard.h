// The one barrier between the plug-in and whoever calls into it (the browser, Windows, the
// loader). A C++ exception must never unwind into their frames: it would end the browser's
// process. Every entry runs its work through Guarded, which logs a failure in the "error"
// category and answers with the entry's own failure outcome.
#pragma once

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

// Why a guarded call failed, as the log and the page see it.
enum class GuardFailure { OutOfMemory, Other };

// The text for a failure: "out of memory" or "internal error".
const char* GuardFailureText(GuardFailure failure) noexcept;

// Writes "<edge>: <failure text>" in the "error" category. Never throws.
void LogGuardFailure(const char* edge, GuardFailure failure) noexcept;

// Runs body() and returns its result. When it throws, the failure is logged and
// onFailure(GuardFailure) is called (itself guarded: it may not make things worse) and its
// result returned; a failing onFailure leaves a value-initialised result.
template <typename Body, typename OnFailure>
auto GuardedCall(const char* edge, Body&& body, OnFailure&& onFailure) noexcept -> decltype(body()) {
    using Result = decltype(body());
    GuardFailure failure = GuardFailure::Other;
    try {
        return body();
    } catch (const std::bad_alloc&) {
        failure = GuardFailure::OutOfMemory;
    } catch (...) {
        failure = GuardFailure::Other;
    }
    LogGuardFailure(edge, failure);
    try {
        return onFailure(failure);
    } catch (...) {
        LogGuardFailure(edge, GuardFailure::Other);
    }
    if constexpr (!std::is_void_v<Result>) return Result();
}

// The common case: a fixed answer on failure.
template <typename Result, typename Body>
Result Guarded(const char* edge, Result onFailure, Body&& body) noexcept {
    return GuardedCall(edge, std::forward<Body>(body), [onFailure](GuardFailure) { return onFailure; });
}

// An entry with no result: a failure is only logged.
template <typename Body>
void Guarded(const char* edge, Body&& body) noexcept {
    GuardedCall(edge, std::forward<Body>(body), [](GuardFailure) {});
}
