#pragma once
// The compressor core as a plain frame-by-frame transcription: every frame smooths the controls,
// recomputes every coefficient and runs every stage in order, with no caching, planning or
// vectorisation. It runs on a CompressorCore's exported state and imports the result, so its state can
// be compared with the optimised core's bit for bit. The optimised core must produce exactly what this
// produces.

#include <algorithm>
#include <cmath>

#include "dsp/Ballistics.h"
#include "dsp/Coefficients.h"
#include "dsp/CompressorCore.h"
#include "dsp/ControlSmoothing.h"
#include "dsp/Detector.h"
#include "dsp/LevelMatch.h"
#include "dsp/OutputStage.h"
#include "dsp/StaticCurve.h"
#include "dsp/StereoLink.h"

namespace orvane_test {

// One frame of the core, in the order of its stages; in and out hold two doubles each.
inline orvane::FrameMeters ReferenceFrame(orvane::CompressorCore& reference, const double* in, double* out,
                                          int numChannels) {
    using namespace orvane;
    using Core = CompressorCore;
    Core::State core = reference.Export();
    const int n = std::clamp(numChannels, 1, 2);

    // Control smoothing.
    for (int i = 0; i < Core::kCtlActive; ++i)
        core.smoothed[i] = SmoothExponential(core.smoothed[i], core.target[i], core.smoothingCoeff);
    core.smoothed[Core::kCtlLevelMatch] =
        SmoothExponential(core.smoothed[Core::kCtlLevelMatch], core.target[Core::kCtlLevelMatch], core.smoothingCoeff);
    core.smoothed[Core::kCtlActive] =
        RampLinear(core.smoothed[Core::kCtlActive], core.target[Core::kCtlActive], core.rampStep);
    core.smoothed[Core::kCtlDelta] =
        RampLinear(core.smoothed[Core::kCtlDelta], core.target[Core::kCtlDelta], core.rampStep);

    // Coefficients, every frame.
    const double* sm = core.smoothed;
    const double fs = core.sampleRate;
    const DetectorCoefficients kd = ComputeDetectorCoefficients(fs, sm[Core::kCtlDetectorHpf], sm[Core::kCtlRelease]);
    const BallisticsCoefficients kb =
        ComputeBallisticsCoefficients(fs, sm[Core::kCtlAttack], sm[Core::kCtlRelease], kd.release);
    const LevelMatchCoefficients kl = ComputeLevelMatchCoefficients(fs);

    FrameMeters meters{0.0, 0.0, 0.0};
    double x[2] = {0.0, 0.0};
    double reduction[2] = {0.0, 0.0};
    for (int c = 0; c < n; ++c) {
        ChannelState& ch = core.channels[c];
        x[c] = SanitiseSample(in[c]);
        meters.inputPeak = std::max(meters.inputPeak, std::fabs(x[c]));
        const double xd = DetectorInput(x[c]);
        ch.hpfLowpass = DetectorLowpass(ch.hpfLowpass, xd, kd.highPass);
        const double h = xd - ch.hpfLowpass;
        ch.meanSquare = RmsDetector(ch.meanSquare, h, kd.rms);
        ch.peakHold = PeakDetector(ch.peakHold, h, kd.release);
        const double slope = CurveSlope(sm[Core::kCtlRatio]);
        const double peakReduction =
            StaticCurve(PeakLevelDb(ch.peakHold) - sm[Core::kCtlThreshold], slope, sm[Core::kCtlKnee]);
        const double rmsReduction =
            StaticCurve(RmsLevelDb(ch.meanSquare) - sm[Core::kCtlThreshold], slope, sm[Core::kCtlKnee]);
        ch.envClean = FollowEnvelope(ch.envClean, peakReduction, kb.attack, kb.release);
        ch.envGlue = FollowEnvelope(ch.envGlue, rmsReduction, kb.attack, kb.release);
        ch.envGlueSlow = FollowEnvelope(ch.envGlueSlow, rmsReduction, kb.attack, kb.slowRelease);
        reduction[c] = BlendModes(ch.envClean, GlueReduction(ch.envGlue, ch.envGlueSlow), sm[Core::kCtlMode]);
    }

    const double strongest = StrongestReduction(reduction, n);
    double wet[2] = {0.0, 0.0};
    double drySum = 0.0;
    double wetSum = 0.0;
    for (int c = 0; c < n; ++c) {
        const double linked = LinkReduction(reduction[c], strongest, sm[Core::kCtlStereoLink]);
        meters.gainReductionDb = std::max(meters.gainReductionDb, linked);
        wet[c] = x[c] * ReductionToGain(linked);
        drySum += PowerSumTerm(x[c], n);
        wetSum += PowerSumTerm(wet[c], n);
    }

    TrackPowerMeans(core.dryPower, core.wetPower, core.gatePower, drySum, wetSum, kl.slow, kl.gate);
    core.matchDb =
        TrackCorrection(core.matchDb, LevelMatchTarget(core.dryPower, core.wetPower, core.gatePower), kl.slow);
    const double gm = LevelMatchGain(core.matchDb, sm[Core::kCtlLevelMatch]);
    const double go = OutputGain(sm[Core::kCtlOutput]);

    for (int c = 0; c < n; ++c) {
        const double y =
            OutputSample(x[c], wet[c], gm, go, sm[Core::kCtlMix], sm[Core::kCtlDelta], sm[Core::kCtlActive]);
        out[c] = y;
        meters.outputPeak = std::max(meters.outputPeak, std::fabs(y));
    }
    reference.Import(core);
    return meters;
}

}  // namespace orvane_test
