#pragma once
// Detector: input sanitising, the detector high-pass, the RMS and peak
// detectors and their levels in dB relative to full scale.

#include <algorithm>
#include <cmath>

#include "dsp/CommonLogarithms.h"
#include "dsp/FiniteValue.h"
#include "dsp/Lanewise.h"

namespace orvane {

// A non-finite input sample (infinity or NaN) is processed as 0.
template <class T>
ORVANE_LANEWISE T SanitiseSample(T x) {
    return FiniteOrZero(x);
}

// The detector's input range: a huge sample still reads as huge, and the detectors' squares stay far
// from overflow.
constexpr double kLargestDetectorInput = 1e12;

// The detector input: the sanitised sample clamped to the detector's range (as std::clamp).
template <class T>
ORVANE_LANEWISE T DetectorInput(T x) {
    const T lo = Splat<T>(-kLargestDetectorInput), hi = Splat<T>(kLargestDetectorInput);
    return x < lo ? lo : (hi < x ? hi : x);
}

// First-order high-pass on the detector path: a one-pole low-pass whose
// difference from the input is the detector signal h. Returns the new
// low-pass state; h = xd - state.
template <class T>
ORVANE_LANEWISE T DetectorLowpass(T hpfLowpass, Like<T> xd, Like<T> a) {
    return a * hpfLowpass + (1.0 - a) * xd;
}

// Running mean of the squared detector signal (10 ms window).
template <class T>
ORVANE_LANEWISE T RmsDetector(T meanSquare, Like<T> h, Like<T> e) {
    return e * meanSquare + (1.0 - e) * h * h;
}

// Peak detector: rises with the signal at once, decays with the release
// coefficient.
template <class T>
ORVANE_LANEWISE T PeakDetector(T peakHold, Like<T> h, Like<T> r) {
    return Max(r * peakHold, Abs(h));
}

inline double RmsLevelDb(double meanSquare) {
    return 10 * CommonLogarithm(std::max(meanSquare, 1e-30));
}

inline double PeakLevelDb(double peakHold) {
    return 20 * CommonLogarithm(std::max(peakHold, 1e-15));
}

}  // namespace orvane
