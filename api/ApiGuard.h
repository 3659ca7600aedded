#pragma once
// How every ZE_ function runs its body, so that the conventions of the API
// (ZuvEngineApi.h) hold in one place: 0x500 without an engine first, then
// 0x302 for a null pointer argument, then the body inside one protected
// block whose failures are logged under the function's own name and
// answered with 1 (null for the functions that make a handle).
//
// Internal to the API library.

#include "model/EngineErrorCodes.h"

#include <exception>
#include <utility>

namespace Zuvion {

class ZuvEngine;

namespace api {

// The process-wide engine, null when none is connected. API thread only.
ZuvEngine* connectedEngine();

// Log the failure of an API function; never throw.
void logFailure(const std::exception& e, const char* function) noexcept;
void logUnknownFailure(const char* function) noexcept;

inline bool allPresent() {
    return true;
}
template <typename First, typename... Rest> bool allPresent(const First* first, const Rest*... rest) {
    return first != nullptr && allPresent(rest...);
}

// Runs the body; a failure is logged and answered with `failed`.
template <typename Result, typename Body>
Result guardedOr(const char* function, Result failed, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        logFailure(e, function);
    } catch (...) {
        logUnknownFailure(function);
    }
    return failed;
}

template <typename Body> int guarded(const char* function, Body&& body) noexcept {
    return guardedOr<int>(function, ZE_FAILURE, std::forward<Body>(body));
}

// For the functions that make a handle: null in place of the code 1.
template <typename T, typename Body> T* guardedNew(const char* function, Body&& body) noexcept {
    return guardedOr<T*>(function, nullptr, std::forward<Body>(body));
}

// A function that needs no engine: 0x302 when a required pointer is null.
template <typename Body, typename... Pointers>
int localCall(const char* function, Body&& body, const Pointers*... required) noexcept {
    return guarded(function, [&]() -> int {
        if (!allPresent(required...))
            return ZE_INVALID_ARGUMENT;
        return body();
    });
}

// A function that asks the engine: 0x500 without one, then 0x302 when a
// required pointer is null, then the body with the engine.
template <typename Body, typename... Pointers>
int engineCall(const char* function, Body&& body, const Pointers*... required) noexcept {
    return guarded(function, [&]() -> int {
        ZuvEngine* engine = connectedEngine();
        if (!engine)
            return ZE_NO_ENGINE;
        if (!allPresent(required...))
            return ZE_INVALID_ARGUMENT;
        return body(*engine);
    });
}

} // namespace api
} // namespace Zuvion
