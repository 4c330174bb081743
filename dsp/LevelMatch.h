#pragma once
// Level match: slow trackers of the dry and wet power and a gated correction
// in dB that brings the wet signal's long-term power back to the dry's.

#include <algorithm>
#include <cmath>

namespace orvane {

// One channel's share of a frame's power sum: (min(|s|, 1e12))^2 / n.
inline double PowerSumTerm(double sample, int numChannels)
{
  const double m = std::min(std::fabs(sample), 1e12);
  return m * m / numChannels;
}

// Correction target in dB: 10 log10(dry / wet) clamped to +-12 dB while the
// gate is open and both means are above their floors, else 0 dB.
inline double LevelMatchTarget(double dryPower, double wetPower, double gatePower)
{
  if (gatePower > 1e-10 && dryPower > 1e-10 && wetPower > 1e-12)
    return std::clamp(10 * std::log10(dryPower / wetPower), -12.0, 12.0);
  return 0.0;
}

// The trackers' step for one frame: f is the 3 s coefficient, q the 50 ms
// gate coefficient.
// The running power means of one frame: the slow dry and wet means and the silence gate's mean.
inline void TrackPowerMeans(double& dryPower, double& wetPower, double& gatePower, double drySum, double wetSum,
                            double f, double q)
{
  dryPower = f * dryPower + (1 - f) * drySum;
  wetPower = f * wetPower + (1 - f) * wetSum;
  gatePower = q * gatePower + (1 - q) * drySum;
}

// The correction moves towards its target with the slow time constant.
inline double TrackCorrection(double matchDb, double target, double f)
{
  return f * matchDb + (1 - f) * target;
}

inline void TrackLevelMatch(double& dryPower, double& wetPower, double& gatePower, double& matchDb,
                            double drySum, double wetSum, double f, double q)
{
  TrackPowerMeans(dryPower, wetPower, gatePower, drySum, wetSum, f, q);
  matchDb = TrackCorrection(matchDb, LevelMatchTarget(dryPower, wetPower, gatePower), f);
}

// Applied level-match gain: the correction scaled by the Level Match switch.
inline double LevelMatchGain(double matchDb, double levelMatch)
{
  return std::pow(10.0, matchDb * levelMatch / 20.0);
}

}  // namespace orvane
