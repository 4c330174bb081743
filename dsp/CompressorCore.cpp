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
#include "dsp/SignalCalls.h"
#include "dsp/SpanPlan.h"
#include "dsp/StaticCurve.h"
#include "dsp/StereoLink.h"
#include "dsp/StereoSpan.h"

namespace orvane {

CompressorCore::CompressorCore() : vectorPath(Supports(EVectorPath::Avx2) ? EVectorPath::Avx2 : EVectorPath::Baseline) {
    state.sampleRate = 48000;
    state.smoothingCoeff = 0.001;
    state.rampStep = 0.004;
    Reset();
}

void CompressorCore::UseVectorPath(EVectorPath path) {
    if (Supports(path)) vectorPath = path;
}

void CompressorCore::SetSampleRate(double fs) {
    state.sampleRate = fs;
    state.smoothingCoeff = 1.0 - Exponential(-1.0 / (fs * kSmoothingSeconds));
    state.rampStep = 1.0 / (fs * kRampSeconds);
}

void CompressorCore::Reset() {
    for (ChannelState& ch : state.channels) ch = ChannelState{};
    for (int i = 0; i < kNumControls; ++i) {
        state.smoothed[i] = kDefaults[i];
        state.target[i] = state.smoothed[i];
    }
    state.dryPower = 0.0;
    state.wetPower = 0.0;
    state.gatePower = 0.0;
    state.matchDb = 0.0;
}

namespace {

using Core = CompressorCore;
using State = CompressorCore::State;
constexpr int kMax = Core::kMaxSpan;

// A span of frames, stage by stage: each pass below runs one stage of the frame for every frame of the
// span before the next stage starts, and within a pass over the channels. Every frame's arithmetic is
// unchanged and every state still advances frame after frame, so the result is the same as processing
// frame after frame. What changes is what the processor can overlap: the long-latency calls of a frame
// (levels, gains, the level-match target and gain) form a chain inside the frame, but across frames
// they are independent, and a pass of them runs at the calls' throughput instead of their latency.
template <int N, bool Moving>
void RunStages(State& state, const SpanPlan& p, const double* const* in, double* const* out, int count,
               FrameMeters* meters) {
    // Input: the frame's meters; per channel the sanitised input, its peak and the detectors. Every input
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
            ChannelState& ch = state.channels[c];
            const double xd = DetectorInput(x[c][f]);
            ch.hpfLowpass = DetectorLowpass(ch.hpfLowpass, xd, p.highPass[pf]);
            const double h = xd - ch.hpfLowpass;
            ch.meanSquare = RmsDetector(ch.meanSquare, h, p.rms);
            ch.peakHold = PeakDetector(ch.peakHold, h, p.release[pf]);
            meanSquare[c][f] = ch.meanSquare;
            peakHold[c][f] = ch.peakHold;
        }
    }

    // Detector levels in dB.
    double rmsLevel[N][kMax];
    double peakLevel[N][kMax];
    for (int f = 0; f < count; ++f) {
        for (int c = 0; c < N; ++c) {
            rmsLevel[c][f] = RmsLevel(meanSquare[c][f], p.rmsBelowKnee);
            peakLevel[c][f] = PeakLevel(peakHold[c][f], p.peakBelowKnee);
        }
    }

    // Gain computer: static curve, envelopes and the mode blend; stereo link and the frame's gain reduction.
    double linked[N][kMax];
    for (int f = 0; f < count; ++f) {
        const int pf = Moving ? f : 0;
        const double threshold = p.threshold[pf], slope = p.slope[pf], knee = p.knee[pf];
        const double attack = p.attack[pf], release = p.release[pf], slowRelease = p.slowRelease[pf];
        double reduction[N];
        for (int c = 0; c < N; ++c) {
            ChannelState& ch = state.channels[c];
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

    // Gains and wet samples.
    double wet[N][kMax];
    for (int f = 0; f < count; ++f)
        for (int c = 0; c < N; ++c) wet[c][f] = x[c][f] * ReductionToGain(linked[c][f]);

    // Level match: dry and wet power sums (channel 0 first) and the running power means.
    double dryPower[kMax], wetPower[kMax], gatePower[kMax];
    for (int f = 0; f < count; ++f) {
        double drySum = 0.0;
        double wetSum = 0.0;
        for (int c = 0; c < N; ++c) {
            drySum += PowerSumTerm(x[c][f], N);
            wetSum += PowerSumTerm(wet[c][f], N);
        }
        TrackPowerMeans(state.dryPower, state.wetPower, state.gatePower, drySum, wetSum, p.slow, p.gate);
        dryPower[f] = state.dryPower, wetPower[f] = state.wetPower, gatePower[f] = state.gatePower;
    }

    // Level match: correction targets, the correction and the level-match gain.
    double target[kMax];
    for (int f = 0; f < count; ++f) target[f] = LevelMatchTarget(dryPower[f], wetPower[f], gatePower[f]);
    double matchDb[kMax];
    for (int f = 0; f < count; ++f) matchDb[f] = state.matchDb = TrackCorrection(state.matchDb, target[f], p.slow);
    double gm[kMax];
    for (int f = 0; f < count; ++f) gm[f] = LevelMatchGain(matchDb[f], p.levelMatch[Moving ? f : 0]);

    // Output stage: mix, output gain, Delta and Active.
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
void RunSpan(State& state, CoefficientCache& coefficients, Core::EVectorPath path, const double* const* in,
             double* const* out, int count, FrameMeters* meters) {
    if (count <= 0) return;
    SpanPlan plan;
    // A few frames do not fill the vectors' passes, which then cost more than they save.
    const bool stereoSpan = N == 2 && count >= 4;
    plan.Plan(state, coefficients, count, path == Core::EVectorPath::Avx2, stereoSpan);
    if (stereoSpan)
        RunStereoSpan(state, plan, in, out, count, meters, path);
    else if (plan.moving)
        RunStages<N, true>(state, plan, in, out, count, meters);
    else
        RunStages<N, false>(state, plan, in, out, count, meters);
}

}  // namespace

FrameMeters CompressorCore::ProcessFrame(const double* in, double* out, int numChannels) {
    // The channel count, clamped to 1..2.
    const double* inputs[2] = {&in[0], &in[1]};
    double* outputs[2] = {&out[0], &out[1]};
    FrameMeters meters;
    if (numChannels >= 2)
        RunSpan<2>(state, coefficients, vectorPath, inputs, outputs, 1, &meters);
    else
        RunSpan<1>(state, coefficients, vectorPath, inputs, outputs, 1, &meters);
    return meters;
}

void CompressorCore::ProcessSpan(const double* const* in, double* const* out, int numChannels, int count,
                                 FrameMeters* meters) {
    count = std::clamp(count, 0, kMaxSpan);
    if (numChannels >= 2)
        RunSpan<2>(state, coefficients, vectorPath, in, out, count, meters);
    else
        RunSpan<1>(state, coefficients, vectorPath, in, out, count, meters);
}

}  // namespace orvane
