#pragma once
// The signal-dependent transcendental calls of a frame, each with the inputs whose result is known
// exactly answered without the call: the results are the calls' own, bit for bit.

#include <cmath>
#include <limits>

#include "dsp/CommonLogarithms.h"
#include "dsp/Detector.h"
#include "dsp/Exponentials.h"

namespace orvane {

// Levels below the detectors' floors are the floors' levels; their logarithms are taken once.
const double kRmsFloorDb = RmsLevelDb(0.0);
const double kPeakFloorDb = PeakLevelDb(0.0);

// RmsLevelDb: std::max(meanSquare, 1e-30) is the floor exactly when meanSquare < 1e-30.
inline double RmsLevel(double meanSquare) {
    return meanSquare < 1e-30 ? kRmsFloorDb : 10 * CommonLogarithm(meanSquare);
}

// PeakLevelDb, likewise.
inline double PeakLevel(double peakHold) {
    return peakHold < 1e-15 ? kPeakFloorDb : 20 * CommonLogarithm(peakHold);
}

// The values whose logarithms give those levels: RmsLevel(v) is 10 log10(RmsLogArgument(v)) and
// PeakLevel(v) is 20 log10(PeakLogArgument(v)), bit for bit.
inline double RmsLogArgument(double meanSquare) {
    return meanSquare < 1e-30 ? 1e-30 : meanSquare;
}

inline double PeakLogArgument(double peakHold) {
    return peakHold < 1e-15 ? 1e-15 : peakHold;
}

// A level certainly at or below the knee's lower edge, standing in for one whose logarithm is not
// taken: the static curve gives exactly 0 for it, as for the level itself.
constexpr double kBelowKneeDb = -std::numeric_limits<double>::infinity();

// The levels of a detector's values given the bounds of CoefficientCache (0: take every logarithm).
inline double RmsLevel(double meanSquare, double belowKnee) {
    return meanSquare < belowKnee ? kBelowKneeDb : RmsLevel(meanSquare);
}

inline double PeakLevel(double peakHold, double belowKnee) {
    return peakHold < belowKnee ? kBelowKneeDb : PeakLevel(peakHold);
}

}  // namespace orvane
