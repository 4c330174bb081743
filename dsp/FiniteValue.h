#pragma once
// The one test of whether a value is finite, for every stage that turns infinities and NaN into
// something harmless. Written as v - v == 0 (an infinity or a NaN gives NaN) rather than std::isfinite
// so that it stays free of branches and library calls and vectorises with the loops around it.

namespace orvane {

// True for every finite value, false for infinities and NaN.
inline bool IsFiniteValue(double v) {
    return v - v == 0.0;
}

// v where it is finite, else 0.
inline double FiniteOrZero(double v) {
    return IsFiniteValue(v) ? v : 0.0;
}

}  // namespace orvane
