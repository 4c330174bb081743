#pragma once
// Level match: slow trackers of the dry and wet power and a gated correction
// in dB that brings the wet signal's long-term power back to the dry's.

#include <algorithm>
#include <cmath>

#include "dsp/CommonLogarithms.h"
#include "dsp/Exponentials.h"
#include "dsp/Lanewise.h"

namespace orvane {

// The largest sample magnitude the power sums count: its square stays far from overflow.
constexpr double kLargestCountedSample = 1e12;
// The correction stays within 12 dB either way, so that a wrong estimate (a transient, a nearly silent
// wet signal) cannot move the output by more.
constexpr double kMaxCorrectionDb = 12.0;
// Below these mean powers (-100 dB for dry and gate, -120 dB for wet) the signal is silence and the
// ratio of the two is noise, so the correction aims at 0 dB.
constexpr double kSilentDryPower = 1e-10;
constexpr double kSilentWetPower = 1e-12;

// One channel's share of a frame's power sum: its clamped square over the channel count.
template <class T>
ORVANE_LANEWISE T PowerSumTerm(T sample, int numChannels) {
    const T m = Min(Abs(sample), Splat<T>(kLargestCountedSample));
    return m * m / static_cast<double>(numChannels);
}

// Correction target in dB: 10 log10(dry / wet) clamped to the correction range while the
// gate is open and both means are above silence, else 0 dB.
// Without branches: the three comparisons are cheap and the gate's state is not predictable.
// Lane by lane for vectors (all bits set where open).
template <class T>
ORVANE_LANEWISE auto LevelMatchGateOpen(T dryPower, Like<T> wetPower, Like<T> gatePower) {
    const T dryFloor = Splat<T>(kSilentDryPower), wetFloor = Splat<T>(kSilentWetPower);
    return (gatePower > dryFloor) & (dryPower > dryFloor) & (wetPower > wetFloor);
}

inline double LevelMatchClamp(double correctionDb) {
    return std::clamp(correctionDb, -kMaxCorrectionDb, kMaxCorrectionDb);
}

inline double LevelMatchTarget(double dryPower, double wetPower, double gatePower) {
    if (LevelMatchGateOpen(dryPower, wetPower, gatePower))
        return LevelMatchClamp(10 * CommonLogarithm(dryPower / wetPower));
    return 0.0;
}

// The running power means of one frame: the slow dry and wet means and the silence gate's mean; slow
// and gate are the LevelMatchCoefficients.
// A running power mean's step, lane by lane for vectors of means.
template <class T>
ORVANE_LANEWISE T TrackPowerMean(T mean, Like<T> sum, Like<T> k) {
    return k * mean + (1.0 - k) * sum;
}

inline void TrackPowerMeans(double& dryPower, double& wetPower, double& gatePower, double drySum, double wetSum,
                            double slow, double gate) {
    dryPower = TrackPowerMean(dryPower, drySum, slow);
    wetPower = TrackPowerMean(wetPower, wetSum, slow);
    gatePower = TrackPowerMean(gatePower, drySum, gate);
}

// The correction moves towards its target with the slow time constant.
inline double TrackCorrection(double matchDb, double target, double slow) {
    return slow * matchDb + (1 - slow) * target;
}

// Applied level-match gain: the correction scaled by the Level Match switch.
// 10 to this power.
template <class T>
ORVANE_LANEWISE T LevelMatchExponent(T matchDb, Like<T> levelMatch) {
    return matchDb * levelMatch / 20.0;
}

inline double LevelMatchGain(double matchDb, double levelMatch) {
    return PowerOfTen(LevelMatchExponent(matchDb, levelMatch));
}

}  // namespace orvane
