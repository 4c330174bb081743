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

// What one frame takes from its smoothed controls: the coefficients, recomputed for every frame, and
// the control values the later stages use.
struct FramePlan {
  DetectorCoefficients detector;
  BallisticsCoefficients ballistics;
  LevelMatchCoefficients levelMatch;
  double threshold, slope, knee, mode, link, outputGain, levelMatchAmount, mix, delta, active;
};

// Control smoothing and coefficients of one frame (steps 2 and 3 of a frame).
inline void PlanFrame(Core& core, FramePlan& plan)
{
  SmoothControls(core);
  const double* sm = core.smoothed;
  const double fs = core.sampleRate;
  plan.detector = ComputeDetectorCoefficients(fs, sm[Core::kCtlDetectorHpf], sm[Core::kCtlRelease]);
  plan.ballistics = ComputeBallisticsCoefficients(fs, sm[Core::kCtlAttack], sm[Core::kCtlRelease],
                                                  plan.detector.release);
  plan.levelMatch = ComputeLevelMatchCoefficients(fs);
  plan.threshold = sm[Core::kCtlThreshold];
  plan.slope = CurveSlope(sm[Core::kCtlRatio]);
  plan.knee = sm[Core::kCtlKnee];
  plan.mode = sm[Core::kCtlMode];
  plan.link = sm[Core::kCtlStereoLink];
  plan.outputGain = OutputGain(sm[Core::kCtlOutput]);
  plan.levelMatchAmount = sm[Core::kCtlLevelMatch];
  plan.mix = sm[Core::kCtlMix];
  plan.delta = sm[Core::kCtlDelta];
  plan.active = sm[Core::kCtlActive];
}

// A span of frames, stage by stage: each pass below runs one stage of the frame for every frame of the
// span before the next stage starts, and within a pass over the channels. Every frame's arithmetic is
// unchanged and every state still advances frame after frame, so the result is the same as processing
// frame after frame. What changes is what the processor can overlap: the long-latency calls of a frame
// (levels, gains, the level-match target and gain) form a chain inside the frame, but across frames
// they are independent, and a pass of them runs at the calls' throughput instead of their latency.
template <int N>
void RunSpan(Core& core, const double* const* in, double* const* out, int count, FrameMeters* meters)
{
  constexpr int kMax = Core::kMaxSpan;

  // 2, 3. Control smoothing and coefficients.
  FramePlan plans[kMax];
  for (int f = 0; f < count; ++f)
    PlanFrame(core, plans[f]);

  // 4, 5. The frame's meters; per channel the sanitised input, its peak and the detectors. Every input
  // frame is read here, before any output frame is written.
  double x[N][kMax];
  double meanSquare[N][kMax];
  double peakHold[N][kMax];
  for (int f = 0; f < count; ++f) {
    const DetectorCoefficients& kd = plans[f].detector;
    meters[f] = FrameMeters{0.0, 0.0, 0.0};
    for (int c = 0; c < N; ++c) {
      x[c][f] = SanitiseSample(in[c][f]);
      meters[f].inputPeak = std::max(meters[f].inputPeak, std::fabs(x[c][f]));
    }
    for (int c = 0; c < N; ++c) {
      ChannelState& ch = core.channels[c];
      const double xd = DetectorInput(x[c][f]);
      ch.hpfLowpass = DetectorLowpass(ch.hpfLowpass, xd, kd.highPass);
      const double h = xd - ch.hpfLowpass;
      ch.meanSquare = RmsDetector(ch.meanSquare, h, kd.rms);
      ch.peakHold = PeakDetector(ch.peakHold, h, kd.release);
      meanSquare[c][f] = ch.meanSquare;
      peakHold[c][f] = ch.peakHold;
    }
  }

  // 5. Levels.
  double rmsLevel[N][kMax];
  double peakLevel[N][kMax];
  for (int f = 0; f < count; ++f) {
    for (int c = 0; c < N; ++c) {
      rmsLevel[c][f] = RmsLevelDb(meanSquare[c][f]);
      peakLevel[c][f] = PeakLevelDb(peakHold[c][f]);
    }
  }

  // 5, 6. Static curve, envelopes and the mode blend; stereo link and the frame's gain reduction.
  double linked[N][kMax];
  for (int f = 0; f < count; ++f) {
    const FramePlan& plan = plans[f];
    const BallisticsCoefficients& kb = plan.ballistics;
    double reduction[N];
    for (int c = 0; c < N; ++c) {
      ChannelState& ch = core.channels[c];
      const double peakReduction = StaticCurve(peakLevel[c][f] - plan.threshold, plan.slope, plan.knee);
      const double rmsReduction = StaticCurve(rmsLevel[c][f] - plan.threshold, plan.slope, plan.knee);
      ch.envClean = FollowEnvelope(ch.envClean, peakReduction, kb.attack, kb.release);
      ch.envGlue = FollowEnvelope(ch.envGlue, rmsReduction, kb.attack, kb.release);
      ch.envGlueSlow = FollowEnvelope(ch.envGlueSlow, rmsReduction, kb.attack, kb.slowRelease);
      reduction[c] = BlendModes(ch.envClean, GlueReduction(ch.envGlue, ch.envGlueSlow), plan.mode);
    }
    const double strongest = StrongestReduction(reduction, N);
    for (int c = 0; c < N; ++c) {
      linked[c][f] = LinkReduction(reduction[c], strongest, plan.link);
      meters[f].gainReductionDb = std::max(meters[f].gainReductionDb, linked[c][f]);
    }
  }

  // 6. Gains and wet samples.
  double wet[N][kMax];
  for (int f = 0; f < count; ++f)
    for (int c = 0; c < N; ++c)
      wet[c][f] = x[c][f] * ReductionToGain(linked[c][f]);

  // 6, 7. Dry and wet power sums (channel 0 first) and the running power means.
  double dryPower[kMax], wetPower[kMax], gatePower[kMax];
  for (int f = 0; f < count; ++f) {
    double drySum = 0.0;
    double wetSum = 0.0;
    for (int c = 0; c < N; ++c) {
      drySum += PowerSumTerm(x[c][f], N);
      wetSum += PowerSumTerm(wet[c][f], N);
    }
    TrackPowerMeans(core.dryPower, core.wetPower, core.gatePower, drySum, wetSum, plans[f].levelMatch.slow,
                    plans[f].levelMatch.gate);
    dryPower[f] = core.dryPower, wetPower[f] = core.wetPower, gatePower[f] = core.gatePower;
  }

  // 7. Correction targets, the correction and the level-match gain.
  double target[kMax];
  for (int f = 0; f < count; ++f)
    target[f] = LevelMatchTarget(dryPower[f], wetPower[f], gatePower[f]);
  double matchDb[kMax];
  for (int f = 0; f < count; ++f)
    matchDb[f] = core.matchDb = TrackCorrection(core.matchDb, target[f], plans[f].levelMatch.slow);
  double gm[kMax];
  for (int f = 0; f < count; ++f)
    gm[f] = LevelMatchGain(matchDb[f], plans[f].levelMatchAmount);

  // 8. Output stage.
  for (int f = 0; f < count; ++f) {
    const FramePlan& plan = plans[f];
    for (int c = 0; c < N; ++c) {
      const double y = OutputSample(x[c][f], wet[c][f], gm[f], plan.outputGain, plan.mix, plan.delta, plan.active);
      out[c][f] = y;
      meters[f].outputPeak = std::max(meters[f].outputPeak, std::fabs(y));
    }
  }
}

}  // namespace

FrameMeters CompressorCore::ProcessFrame(const double* in, double* out, int numChannels)
{
  // 1. The channel count, clamped to 1..2.
  const double* inputs[2] = {&in[0], &in[1]};
  double* outputs[2] = {&out[0], &out[1]};
  FrameMeters meters;
  if (numChannels >= 2)
    RunSpan<2>(*this, inputs, outputs, 1, &meters);
  else
    RunSpan<1>(*this, inputs, outputs, 1, &meters);
  return meters;
}

void CompressorCore::ProcessSpan(const double* const* in, double* const* out, int numChannels, int count,
                                 FrameMeters* meters)
{
  count = std::clamp(count, 0, kMaxSpan);
  if (numChannels >= 2)
    RunSpan<2>(*this, in, out, count, meters);
  else
    RunSpan<1>(*this, in, out, count, meters);
}

}  // namespace orvane
