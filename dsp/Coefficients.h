#pragma once
// Per-frame coefficients of the signal path, recomputed every sample frame
// from the smoothed controls and the sample rate: seven exponentials in all.
// Each group is computed by the stage that first needs it. The peak detector's
// decay r and the followers' release cr are the same formula of the same
// values, so the one exponential serves both (bit-identical).
//
// Each formula is written exactly as the signal path defines it; the operand
// order matters for bit-exact results.

#include <cmath>

namespace orvane {

// Detector (high-pass, RMS window, peak decay).
struct DetectorCoefficients {
  double highPass;  // a = exp(-2 pi fc / fs)
  double rms;       // e: 10 ms
  double release;   // r == cr: exp(-1 / (fs * release * 0.001))
};

inline DetectorCoefficients ComputeDetectorCoefficients(double fs, double highPassHz,
                                                        double releaseMs)
{
  DetectorCoefficients k;
  k.highPass = std::exp(-6.283185307179586 * highPassHz / fs);
  k.rms = std::exp(-1.0 / (fs * 0.01));
  k.release = std::exp(-1.0 / (fs * releaseMs * 0.001));
  return k;
}

// Envelope ballistics; the release coefficient cr is the detector's r.
struct BallisticsCoefficients {
  double attack;       // ca = exp(-1 / (fs * attack * 0.001))
  double release;      // cr
  double slowRelease;  // cs = exp(-1 / (fs * release * 0.004))
};

inline BallisticsCoefficients ComputeBallisticsCoefficients(double fs, double attackMs,
                                                            double releaseMs,
                                                            double releaseCoeff)
{
  BallisticsCoefficients k;
  k.attack = std::exp(-1.0 / (fs * attackMs * 0.001));
  k.release = releaseCoeff;
  k.slowRelease = std::exp(-1.0 / (fs * releaseMs * 0.004));
  return k;
}

// Level match.
struct LevelMatchCoefficients {
  double slow;  // f: 3 s
  double gate;  // q: 50 ms
};

inline LevelMatchCoefficients ComputeLevelMatchCoefficients(double fs)
{
  LevelMatchCoefficients k;
  k.slow = std::exp(-1.0 / (fs * 3.0));
  k.gate = std::exp(-1.0 / (fs * 0.05));
  return k;
}

}  // namespace orvane
