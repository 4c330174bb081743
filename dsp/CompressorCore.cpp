#include "dsp/CompressorCore.h"

#include <algorithm>
#include <cmath>

#include "dsp/Ballistics.h"
#include "dsp/Coefficients.h"
#include "dsp/ControlSmoothing.h"
#include "dsp/Detector.h"
#include "dsp/LevelMatch.h"
#include "dsp/OutputStage.h"
#include "dsp/StaticCurve.h"
#include "dsp/StereoLink.h"

namespace orvane {

CompressorCore::CompressorCore()
{
  Reset();
}

void CompressorCore::Reset()
{
  for (ChannelState& ch : channels)
    ch = ChannelState{};
  for (int i = 0; i < kNumControls; ++i) {
    smoothed[i] = kDefaults[i];
    target[i] = smoothed[i];
  }
  dryPower = 0.0;
  wetPower = 0.0;
  gatePower = 0.0;
  matchDb = 0.0;
}

namespace {

using Core = CompressorCore;

// Control smoothing, one frame: Active and Delta ramp linearly, all other
// slots smooth exponentially.
inline void SmoothControls(Core& core)
{
  for (int i = 0; i < Core::kCtlActive; ++i)
    core.smoothed[i] = SmoothExponential(core.smoothed[i], core.target[i], core.smoothingCoeff);
  core.smoothed[Core::kCtlLevelMatch] = SmoothExponential(
      core.smoothed[Core::kCtlLevelMatch], core.target[Core::kCtlLevelMatch], core.smoothingCoeff);
  core.smoothed[Core::kCtlActive] =
      RampLinear(core.smoothed[Core::kCtlActive], core.target[Core::kCtlActive], core.rampStep);
  core.smoothed[Core::kCtlDelta] =
      RampLinear(core.smoothed[Core::kCtlDelta], core.target[Core::kCtlDelta], core.rampStep);
}

// The frame for a channel count N known at compile time. Each stage runs over
// the channels before the next stage starts; the channels are independent up
// to the stereo link, so this is the same arithmetic as channel after
// channel, and the two channels' chains of long-latency calls overlap.
template <int N>
FrameMeters ProcessFrameN(Core& core, const double* in, double* out)
{
  // 2. Control smoothing.
  SmoothControls(core);
  const double* sm = core.smoothed;

  // 3. Coefficients from the smoothed controls and the sample rate, every
  //    frame. Each stage below computes its own group where it first needs
  //    it; the groups do not depend on one another's results, so the
  //    exponentials that are not on the detector's path overlap with it.
  const double fs = core.sampleRate;
  const DetectorCoefficients kd = ComputeDetectorCoefficients(fs, sm[Core::kCtlDetectorHpf],
                                                              sm[Core::kCtlRelease]);

  // 4. The frame's meters.
  FrameMeters meters{0.0, 0.0, 0.0};

  // 5. Per channel: sanitise and input peak; detector high-pass, RMS and
  //    peak; levels; static curve; envelopes and the mode blend.
  double x[N];
  for (int c = 0; c < N; ++c) {
    x[c] = SanitiseSample(in[c]);
    meters.inputPeak = std::max(meters.inputPeak, std::fabs(x[c]));
  }

  double rmsLevel[N];
  double peakLevel[N];
  for (int c = 0; c < N; ++c) {
    ChannelState& ch = core.channels[c];
    const double xd = DetectorInput(x[c]);
    ch.hpfLowpass = DetectorLowpass(ch.hpfLowpass, xd, kd.highPass);
    const double h = xd - ch.hpfLowpass;
    ch.meanSquare = RmsDetector(ch.meanSquare, h, kd.rms);
    ch.peakHold = PeakDetector(ch.peakHold, h, kd.release);
  }
  for (int c = 0; c < N; ++c) {
    rmsLevel[c] = RmsLevelDb(core.channels[c].meanSquare);
    peakLevel[c] = PeakLevelDb(core.channels[c].peakHold);
  }

  const BallisticsCoefficients kb = ComputeBallisticsCoefficients(
      fs, sm[Core::kCtlAttack], sm[Core::kCtlRelease], kd.release);
  const double threshold = sm[Core::kCtlThreshold];
  const double slope = CurveSlope(sm[Core::kCtlRatio]);
  const double knee = sm[Core::kCtlKnee];
  const double mode = sm[Core::kCtlMode];
  double reduction[N];
  for (int c = 0; c < N; ++c) {
    ChannelState& ch = core.channels[c];
    const double peakReduction = StaticCurve(peakLevel[c] - threshold, slope, knee);
    const double rmsReduction = StaticCurve(rmsLevel[c] - threshold, slope, knee);
    ch.envClean = FollowEnvelope(ch.envClean, peakReduction, kb.attack, kb.release);
    ch.envGlue = FollowEnvelope(ch.envGlue, rmsReduction, kb.attack, kb.release);
    ch.envGlueSlow = FollowEnvelope(ch.envGlueSlow, rmsReduction, kb.attack, kb.slowRelease);
    reduction[c] = BlendModes(ch.envClean, GlueReduction(ch.envGlue, ch.envGlueSlow), mode);
  }

  // 6. Stereo link, gain and the frame's gain reduction; dry and wet power
  //    sums (channel 0 first).
  const double strongest = StrongestReduction(reduction, N);
  const double link = sm[Core::kCtlStereoLink];
  double wet[N];
  double linked[N];
  for (int c = 0; c < N; ++c) {
    linked[c] = LinkReduction(reduction[c], strongest, link);
    wet[c] = x[c] * ReductionToGain(linked[c]);
  }
  const LevelMatchCoefficients kl = ComputeLevelMatchCoefficients(fs);
  const double go = OutputGain(sm[Core::kCtlOutput]);
  double drySum = 0.0;
  double wetSum = 0.0;
  for (int c = 0; c < N; ++c) {
    meters.gainReductionDb = std::max(meters.gainReductionDb, linked[c]);
    drySum += PowerSumTerm(x[c], N);
    wetSum += PowerSumTerm(wet[c], N);
  }

  // 7. Level-match trackers and gain.
  TrackLevelMatch(core.dryPower, core.wetPower, core.gatePower, core.matchDb, drySum, wetSum,
                  kl.slow, kl.gate);
  const double gm = LevelMatchGain(core.matchDb, sm[Core::kCtlLevelMatch]);

  // 8. Output stage.
  const double mix = sm[Core::kCtlMix];
  const double delta = sm[Core::kCtlDelta];
  const double active = sm[Core::kCtlActive];
  for (int c = 0; c < N; ++c) {
    const double y = OutputSample(x[c], wet[c], gm, go, mix, delta, active);
    out[c] = y;
    meters.outputPeak = std::max(meters.outputPeak, std::fabs(y));
  }
  return meters;
}

}  // namespace

FrameMeters CompressorCore::ProcessFrame(const double* in, double* out, int numChannels)
{
  // 1. The channel count, clamped to 1..2.
  if (numChannels >= 2)
    return ProcessFrameN<2>(*this, in, out);
  return ProcessFrameN<1>(*this, in, out);
}

}  // namespace orvane
