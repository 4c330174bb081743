#include "dsp/CompressorCore.h"

#include <algorithm>
#include <bit>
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

CompressorCore::CompressorCore() {
    Reset();
}

void CompressorCore::Reset() {
    for (ChannelState& ch : channels) ch = ChannelState{};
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
constexpr int kMax = Core::kMaxSpan;

// One smoothing step of one control slot: Active and Delta ramp linearly, all other slots smooth
// exponentially.
inline double StepControl(const Core& core, int slot, double value) {
    if (slot == Core::kCtlActive || slot == Core::kCtlDelta) return RampLinear(value, core.target[slot], core.rampStep);
    return SmoothExponential(value, core.target[slot], core.smoothingCoeff);
}

inline bool SameBits(double a, double b) {
    return CoefficientCache::Bits(a) == CoefficientCache::Bits(b);
}

// 10^v. 10^(+-0) is exactly 1, so the call is skipped there: for every gain of a channel that does
// not reduce, and for the level-match gain while Level Match is off.
inline double PowerOfTen(double v) {
    return v == 0.0 ? 1.0 : std::pow(10.0, v);
}

// Levels below the detectors' floors are the floors' levels; their logarithms are taken once.
const double kRmsFloorDb = RmsLevelDb(0.0);
const double kPeakFloorDb = PeakLevelDb(0.0);

// std::max(meanSquare, 1e-30) picks the floor exactly when meanSquare < 1e-30.
inline double RmsLevel(double meanSquare) {
    return meanSquare < 1e-30 ? kRmsFloorDb : 10 * std::log10(meanSquare);
}

inline double PeakLevel(double peakHold) {
    return peakHold < 1e-15 ? kPeakFloorDb : 20 * std::log10(peakHold);
}

// What the frames of a span take from their smoothed controls: coefficients and control values. The
// targets, the sample rate and the smoothing factors are constant within a span, and a smoothing step
// is a function of the slot's value alone, so a slot that one step leaves bit-identical is a fixed
// point for the rest of the span. If every slot is, the span is settled: frame 0's values serve every
// frame (moving is false) and nothing is recomputed. Otherwise only the moving slots are stepped,
// frame by frame, and only the coefficients whose inputs changed are recomputed.
struct SpanPlan {
    bool moving;
    double rms, slow, gate;  // depend on the sample rate alone
    double highPass[kMax], release[kMax], attack[kMax], slowRelease[kMax];
    double threshold[kMax], slope[kMax], knee[kMax], mode[kMax], link[kMax], outputGain[kMax];
    double levelMatch[kMax], mix[kMax], delta[kMax], active[kMax];

    void Take(Core& core, int f) {
        const double* sm = core.smoothed;
        CoefficientCache& k = core.coefficients;
        k.Update(core.sampleRate, sm[Core::kCtlDetectorHpf], sm[Core::kCtlRelease], sm[Core::kCtlAttack],
                 sm[Core::kCtlRatio], sm[Core::kCtlOutput]);
        highPass[f] = k.highPass;
        release[f] = k.release;
        attack[f] = k.attack;
        slowRelease[f] = k.slowRelease;
        slope[f] = k.slope;
        outputGain[f] = k.outputGain;
        threshold[f] = sm[Core::kCtlThreshold];
        knee[f] = sm[Core::kCtlKnee];
        mode[f] = sm[Core::kCtlMode];
        link[f] = sm[Core::kCtlStereoLink];
        levelMatch[f] = sm[Core::kCtlLevelMatch];
        mix[f] = sm[Core::kCtlMix];
        delta[f] = sm[Core::kCtlDelta];
        active[f] = sm[Core::kCtlActive];
    }

    // Control smoothing and coefficients of count (1..kMax) frames (steps 2 and 3 of each frame).
    void Plan(Core& core, int count) {
        unsigned movingSlots = 0;
        for (int i = 0; i < Core::kNumControls; ++i)
            if (!SameBits(StepControl(core, i, core.smoothed[i]), core.smoothed[i])) movingSlots |= 1u << i;
        moving = movingSlots != 0;
        if (!moving) {
            Take(core, 0);
        } else {
            for (int f = 0; f < count; ++f) {
                for (unsigned m = movingSlots; m != 0; m &= m - 1) {
                    const int i = std::countr_zero(m);
                    core.smoothed[i] = StepControl(core, i, core.smoothed[i]);
                }
                Take(core, f);
            }
        }
        rms = core.coefficients.rms;
        slow = core.coefficients.slow;
        gate = core.coefficients.gate;
    }
};

// A span of frames, stage by stage: each pass below runs one stage of the frame for every frame of the
// span before the next stage starts, and within a pass over the channels. Every frame's arithmetic is
// unchanged and every state still advances frame after frame, so the result is the same as processing
// frame after frame. What changes is what the processor can overlap: the long-latency calls of a frame
// (levels, gains, the level-match target and gain) form a chain inside the frame, but across frames
// they are independent, and a pass of them runs at the calls' throughput instead of their latency.
template <int N, bool Moving>
void RunStages(Core& core, const SpanPlan& p, const double* const* in, double* const* out, int count,
               FrameMeters* meters) {
    // 4, 5. The frame's meters; per channel the sanitised input, its peak and the detectors. Every input
    // frame is read here, before any output frame is written.
    double x[N][kMax];
    double meanSquare[N][kMax];
    double peakHold[N][kMax];
    for (int f = 0; f < count; ++f) {
        const int pf = Moving ? f : 0;
        meters[f] = FrameMeters{0.0, 0.0, 0.0};
        for (int c = 0; c < N; ++c) {
            x[c][f] = SanitiseSample(in[c][f]);
            meters[f].inputPeak = std::max(meters[f].inputPeak, std::fabs(x[c][f]));
        }
        for (int c = 0; c < N; ++c) {
            ChannelState& ch = core.channels[c];
            const double xd = DetectorInput(x[c][f]);
            ch.hpfLowpass = DetectorLowpass(ch.hpfLowpass, xd, p.highPass[pf]);
            const double h = xd - ch.hpfLowpass;
            ch.meanSquare = RmsDetector(ch.meanSquare, h, p.rms);
            ch.peakHold = PeakDetector(ch.peakHold, h, p.release[pf]);
            meanSquare[c][f] = ch.meanSquare;
            peakHold[c][f] = ch.peakHold;
        }
    }

    // 5. Levels.
    double rmsLevel[N][kMax];
    double peakLevel[N][kMax];
    for (int f = 0; f < count; ++f) {
        for (int c = 0; c < N; ++c) {
            rmsLevel[c][f] = RmsLevel(meanSquare[c][f]);
            peakLevel[c][f] = PeakLevel(peakHold[c][f]);
        }
    }

    // 5, 6. Static curve, envelopes and the mode blend; stereo link and the frame's gain reduction.
    double linked[N][kMax];
    for (int f = 0; f < count; ++f) {
        const int pf = Moving ? f : 0;
        const double threshold = p.threshold[pf], slope = p.slope[pf], knee = p.knee[pf];
        const double attack = p.attack[pf], release = p.release[pf], slowRelease = p.slowRelease[pf];
        double reduction[N];
        for (int c = 0; c < N; ++c) {
            ChannelState& ch = core.channels[c];
            const double peakReduction = StaticCurve(peakLevel[c][f] - threshold, slope, knee);
            const double rmsReduction = StaticCurve(rmsLevel[c][f] - threshold, slope, knee);
            ch.envClean = FollowEnvelope(ch.envClean, peakReduction, attack, release);
            ch.envGlue = FollowEnvelope(ch.envGlue, rmsReduction, attack, release);
            ch.envGlueSlow = FollowEnvelope(ch.envGlueSlow, rmsReduction, attack, slowRelease);
            reduction[c] = BlendModes(ch.envClean, GlueReduction(ch.envGlue, ch.envGlueSlow), p.mode[pf]);
        }
        const double strongest = StrongestReduction(reduction, N);
        for (int c = 0; c < N; ++c) {
            linked[c][f] = LinkReduction(reduction[c], strongest, p.link[pf]);
            meters[f].gainReductionDb = std::max(meters[f].gainReductionDb, linked[c][f]);
        }
    }

    // 6. Gains and wet samples.
    double wet[N][kMax];
    for (int f = 0; f < count; ++f)
        for (int c = 0; c < N; ++c) wet[c][f] = x[c][f] * PowerOfTen(-linked[c][f] / 20.0);  // ReductionToGain

    // 6, 7. Dry and wet power sums (channel 0 first) and the running power means.
    double dryPower[kMax], wetPower[kMax], gatePower[kMax];
    for (int f = 0; f < count; ++f) {
        double drySum = 0.0;
        double wetSum = 0.0;
        for (int c = 0; c < N; ++c) {
            drySum += PowerSumTerm(x[c][f], N);
            wetSum += PowerSumTerm(wet[c][f], N);
        }
        TrackPowerMeans(core.dryPower, core.wetPower, core.gatePower, drySum, wetSum, p.slow, p.gate);
        dryPower[f] = core.dryPower, wetPower[f] = core.wetPower, gatePower[f] = core.gatePower;
    }

    // 7. Correction targets, the correction and the level-match gain.
    double target[kMax];
    for (int f = 0; f < count; ++f) target[f] = LevelMatchTarget(dryPower[f], wetPower[f], gatePower[f]);
    double matchDb[kMax];
    for (int f = 0; f < count; ++f) matchDb[f] = core.matchDb = TrackCorrection(core.matchDb, target[f], p.slow);
    double gm[kMax];
    for (int f = 0; f < count; ++f)
        gm[f] = PowerOfTen(matchDb[f] * p.levelMatch[Moving ? f : 0] / 20.0);  // LevelMatchGain

    // 8. Output stage.
    for (int f = 0; f < count; ++f) {
        const int pf = Moving ? f : 0;
        for (int c = 0; c < N; ++c) {
            const double y =
                OutputSample(x[c][f], wet[c][f], gm[f], p.outputGain[pf], p.mix[pf], p.delta[pf], p.active[pf]);
            out[c][f] = y;
            meters[f].outputPeak = std::max(meters[f].outputPeak, std::fabs(y));
        }
    }
}

template <int N>
void RunSpan(Core& core, const double* const* in, double* const* out, int count, FrameMeters* meters) {
    if (count <= 0) return;
    SpanPlan plan;
    plan.Plan(core, count);
    if (plan.moving)
        RunStages<N, true>(core, plan, in, out, count, meters);
    else
        RunStages<N, false>(core, plan, in, out, count, meters);
}

}  // namespace

FrameMeters CompressorCore::ProcessFrame(const double* in, double* out, int numChannels) {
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
                                 FrameMeters* meters) {
    count = std::clamp(count, 0, kMaxSpan);
    if (numChannels >= 2)
        RunSpan<2>(*this, in, out, count, meters);
    else
        RunSpan<1>(*this, in, out, count, meters);
}

}  // namespace orvane
