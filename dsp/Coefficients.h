#pragma once
// Coefficients of the signal path, functions of the smoothed controls and the
// sample rate: seven exponentials in all.
// Each group is computed by the stage that first needs it. The peak detector's
// decay r and the followers' release cr are the same formula of the same
// values, so the one exponential serves both (bit-identical).
//
// Each formula is written exactly as the signal path defines it; the operand
// order matters for bit-exact results.

#include <cmath>

namespace orvane {

// The single coefficients; each is an exponential of the sample rate and at most one control.
inline double HighPassCoefficient(double fs, double highPassHz) {
    return std::exp(-6.283185307179586 * highPassHz / fs);
}

inline double RmsCoefficient(double fs) {
    return std::exp(-1.0 / (fs * 0.01));
}

// The peak detector's decay r, which is also the followers' release cr.
inline double ReleaseCoefficient(double fs, double releaseMs) {
    return std::exp(-1.0 / (fs * releaseMs * 0.001));
}

inline double AttackCoefficient(double fs, double attackMs) {
    return std::exp(-1.0 / (fs * attackMs * 0.001));
}

inline double SlowReleaseCoefficient(double fs, double releaseMs) {
    return std::exp(-1.0 / (fs * releaseMs * 0.004));
}

inline double LevelMatchSlowCoefficient(double fs) {
    return std::exp(-1.0 / (fs * 3.0));
}

inline double LevelMatchGateCoefficient(double fs) {
    return std::exp(-1.0 / (fs * 0.05));
}

// Detector (high-pass, RMS window, peak decay).
struct DetectorCoefficients {
    double highPass;  // a = exp(-2 pi fc / fs)
    double rms;       // e: 10 ms
    double release;   // r == cr: exp(-1 / (fs * release * 0.001))
};

inline DetectorCoefficients ComputeDetectorCoefficients(double fs, double highPassHz, double releaseMs) {
    return {HighPassCoefficient(fs, highPassHz), RmsCoefficient(fs), ReleaseCoefficient(fs, releaseMs)};
}

// Envelope ballistics; the release coefficient cr is the detector's r.
struct BallisticsCoefficients {
    double attack;       // ca = exp(-1 / (fs * attack * 0.001))
    double release;      // cr
    double slowRelease;  // cs = exp(-1 / (fs * release * 0.004))
};

inline BallisticsCoefficients ComputeBallisticsCoefficients(double fs, double attackMs, double releaseMs,
                                                            double releaseCoeff) {
    return {AttackCoefficient(fs, attackMs), releaseCoeff, SlowReleaseCoefficient(fs, releaseMs)};
}

// Level match.
struct LevelMatchCoefficients {
    double slow;  // f: 3 s
    double gate;  // q: 50 ms
};

inline LevelMatchCoefficients ComputeLevelMatchCoefficients(double fs) {
    return {LevelMatchSlowCoefficient(fs), LevelMatchGateCoefficient(fs)};
}

}  // namespace orvane
