#pragma once
// The one test of whether a value is finite, for every stage that turns infinities and NaN into
// something harmless. Written as v - v == 0 (an infinity or a NaN gives NaN) rather than std::isfinite
// so that it stays free of branches and library calls and vectorises with the loops around it.

#include "dsp/Lanewise.h"

namespace orvane {

// True for every finite value, false for infinities and NaN (lane by lane for vectors).
template <class T>
ORVANE_LANEWISE auto IsFiniteValue(T v) {
    return v - v == Splat<T>(0.0);
}

// v where it is finite, else 0.
template <class T>
ORVANE_LANEWISE T FiniteOrZero(T v) {
    return IsFiniteValue(v) ? v : Splat<T>(0.0);
}

}  // namespace orvane
