#pragma once
// Detector: input sanitising, the detector high-pass, the RMS and peak
// detectors and their levels in dB relative to full scale.

#include <algorithm>
#include <cmath>

#include "dsp/CommonLogarithms.h"
#include "dsp/FiniteValue.h"

namespace orvane {

// A non-finite input sample (infinity or NaN) is processed as 0.
inline double SanitiseSample(double x) {
    return FiniteOrZero(x);
}

// The detector's input range: a huge sample still reads as huge, and the detectors' squares stay far
// from overflow.
constexpr double kLargestDetectorInput = 1e12;

// The detector input: the sanitised sample clamped to the detector's range.
inline double DetectorInput(double x) {
    return std::clamp(x, -kLargestDetectorInput, kLargestDetectorInput);
}

// First-order high-pass on the detector path: a one-pole low-pass whose
// difference from the input is the detector signal h. Returns the new
// low-pass state; h = xd - state.
inline double DetectorLowpass(double hpfLowpass, double xd, double a) {
    return a * hpfLowpass + (1 - a) * xd;
}

// Running mean of the squared detector signal (10 ms window).
inline double RmsDetector(double meanSquare, double h, double e) {
    return e * meanSquare + (1 - e) * h * h;
}

// Peak detector: rises with the signal at once, decays with the release
// coefficient.
inline double PeakDetector(double peakHold, double h, double r) {
    return std::max(r * peakHold, std::fabs(h));
}

inline double RmsLevelDb(double meanSquare) {
    return 10 * CommonLogarithm(std::max(meanSquare, 1e-30));
}

inline double PeakLevelDb(double peakHold) {
    return 20 * CommonLogarithm(std::max(peakHold, 1e-15));
}

}  // namespace orvane
