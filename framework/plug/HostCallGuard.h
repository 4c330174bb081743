#pragma once
#include <utility>

namespace iplug {

// Runs the body of a call a host makes through a CLAP table. Nothing may unwind into a host: an
// exception that escapes the body (an allocation that failed, most likely) becomes the call's
// failure answer.
template <typename R, typename Body>
R GuardHostCall(R onFailure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return onFailure;
    }
}

template <typename Body>
void GuardHostCall(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace iplug
