#pragma once
// Coefficients of the signal path, functions of the smoothed controls and the
// sample rate: seven exponentials in all.
// Each group is computed by the stage that first needs it. The peak detector's
// decay and the followers' release are the same formula of the same values, so
// the one exponential serves both (bit-identical).
//
// Each formula is written exactly as the signal path defines it; the operand
// order matters for bit-exact results.

#include <cmath>

#include "dsp/Exponentials.h"

namespace orvane {

constexpr double kTwoPi = 6.283185307179586;
// The RMS detector averages over 10 ms: long enough to smooth a 100 Hz cycle, short enough to follow drums.
constexpr double kRmsWindowSeconds = 0.01;
// Control values in ms, coefficients in seconds.
constexpr double kSecondsPerMs = 0.001;
// GLUE's slow follower releases four times slower than the release control: program-dependent release.
constexpr double kSlowReleaseSecondsPerMs = 0.004;
// Level match follows the long-term loudness (3 s), and its gate closes within 50 ms of silence.
constexpr double kLevelMatchSeconds = 3.0;
constexpr double kLevelMatchGateSeconds = 0.05;

// The single coefficients; each is an exponential of the sample rate and at most one control. The
// exponents of those that follow a control are functions of their own, so that a run of frames can
// take its exponentials at once.
inline double HighPassExponent(double fs, double highPassHz) {
    return -kTwoPi * highPassHz / fs;
}

inline double ReleaseExponent(double fs, double releaseMs) {
    return -1.0 / (fs * releaseMs * kSecondsPerMs);
}

inline double AttackExponent(double fs, double attackMs) {
    return -1.0 / (fs * attackMs * kSecondsPerMs);
}

inline double SlowReleaseExponent(double fs, double releaseMs) {
    return -1.0 / (fs * releaseMs * kSlowReleaseSecondsPerMs);
}

inline double HighPassCoefficient(double fs, double highPassHz) {
    return Exponential(HighPassExponent(fs, highPassHz));
}

inline double RmsCoefficient(double fs) {
    return Exponential(-1.0 / (fs * kRmsWindowSeconds));
}

// The peak detector's decay, which is also the followers' release.
inline double ReleaseCoefficient(double fs, double releaseMs) {
    return Exponential(ReleaseExponent(fs, releaseMs));
}

inline double AttackCoefficient(double fs, double attackMs) {
    return Exponential(AttackExponent(fs, attackMs));
}

inline double SlowReleaseCoefficient(double fs, double releaseMs) {
    return Exponential(SlowReleaseExponent(fs, releaseMs));
}

inline double LevelMatchSlowCoefficient(double fs) {
    return Exponential(-1.0 / (fs * kLevelMatchSeconds));
}

inline double LevelMatchGateCoefficient(double fs) {
    return Exponential(-1.0 / (fs * kLevelMatchGateSeconds));
}

// Detector (high-pass, RMS window, peak decay).
struct DetectorCoefficients {
    double highPass;  // one-pole low-pass at the high-pass corner; the high-pass is its complement
    double rms;       // the RMS window
    double release;   // the peak decay, also the followers' release
};

inline DetectorCoefficients ComputeDetectorCoefficients(double fs, double highPassHz, double releaseMs) {
    return {HighPassCoefficient(fs, highPassHz), RmsCoefficient(fs), ReleaseCoefficient(fs, releaseMs)};
}

// Envelope ballistics; the release coefficient is the detector's peak decay.
struct BallisticsCoefficients {
    double attack;
    double release;
    double slowRelease;  // GLUE's slow follower
};

inline BallisticsCoefficients ComputeBallisticsCoefficients(double fs, double attackMs, double releaseMs,
                                                            double releaseCoeff) {
    return {AttackCoefficient(fs, attackMs), releaseCoeff, SlowReleaseCoefficient(fs, releaseMs)};
}

// Level match.
struct LevelMatchCoefficients {
    double slow;  // the power trackers and the correction
    double gate;  // the silence gate's power tracker
};

inline LevelMatchCoefficients ComputeLevelMatchCoefficients(double fs) {
    return {LevelMatchSlowCoefficient(fs), LevelMatchGateCoefficient(fs)};
}

}  // namespace orvane
