// Cost of CompressorCore::ProcessFrame per stereo frame at 48 kHz, against the floor of the
// transcendental calls a frame makes (see bench/common/frame_bench.h).
#include <memory>
#include <string>
#include <vector>

#include "bench/common/frame_bench.h"
#include "dsp/CompressorCore.h"

namespace {

using orvane::CompressorCore;
using orvane_bench::kFs;
using orvane_bench::kSignalFrames;

// Defaults sets no targets after Reset, GlueHeavy sets three once in the constructor, and the
// other two cases keep changing targets from inside Run().
enum class ECase { Defaults, GlueHeavy, TargetChanges, AllControlsMoving };

// The core in one of the benchmark's settings, fed the looped signal one frame per run, or a span of
// frames per run through ProcessSpan as the block processor does.
template <int FramesPerRun>
class CoreRunner {
public:
    // The shared harness divides batch times by this. It must be a power of two no larger than
    // kSignalFrames, so that k wraps to exactly 0 and a span never reads past the end of a
    // channel.
    static constexpr int kFramesPerRun = FramesPerRun;

    // Splits the interleaved signal into one array per channel, because ProcessSpan takes a
    // pointer per channel while ProcessFrame reads interleaved frames.
    explicit CoreRunner(ECase which) : which(which), signal(orvane_bench::DrumSignal()) {
        for (int c = 0; c < 2; ++c) {
            channels[c].resize(kSignalFrames);
            for (int k = 0; k < kSignalFrames; ++k) channels[c][k] = signal[2 * k + c];
        }
        core.SetSampleRate(kFs);
        core.Reset();
        if (which == ECase::GlueHeavy) {
            core.SetTarget(CompressorCore::kCtlThreshold, -36);
            core.SetTarget(CompressorCore::kCtlRatio, 6);
            core.SetTarget(CompressorCore::kCtlMode, 1);
        }
        orvane_bench::DenormalGuard guard;
        // One whole pass over the loop, so k is 0 again when timing starts. In the moving cases
        // high flips 65536 / 64 = 1024 times, an even number, and so ends up false again.
        for (int k = 0; k < kSignalFrames; k += kFramesPerRun) Run();  // settle detectors and smoothing
    }

    void Run() {
        // True every 64 frames, about 1.33 ms at 48 kHz: on one run in 64 with single frames, and
        // on every run with spans of 64.
        if (which == ECase::TargetChanges && (k & 63) == 0) {
            high = !high;
            core.SetTarget(CompressorCore::kCtlThreshold, high ? -24.0 : -18.0);
            core.SetTarget(CompressorCore::kCtlAttack, high ? 10.0 : 30.0);
            core.SetTarget(CompressorCore::kCtlMix, high ? 0.8 : 1.0);
        }
        if (which == ECase::AllControlsMoving && (k & 63) == 0) {
            // The worst case: every exponentially smoothed control is always on its way somewhere.
            high = !high;
            // Both rows are indexed by EControl, so they need at least kNumControls entries in the
            // enum's order. Controls with the same value in both rows stay where they are.
            const double lows[] = {-18, 2, 30, 150, 6, 80, 1, 1, 0, 0, 1, 0, 0};
            const double highs[] = {-30, 4, 10, 400, 12, 150, 0.5, 0.7, 3, 1, 1, 1, 0};
            for (int i = 0; i < CompressorCore::kNumControls; ++i)
                core.SetTarget(static_cast<CompressorCore::EControl>(i), high ? highs[i] : lows[i]);
        }
        if constexpr (kFramesPerRun == 1) {
            const orvane::FrameMeters m = core.ProcessFrame(&signal[2 * k], out[0], 2);
            benchmark::DoNotOptimize(m);
        } else {
            const double* in[2] = {channels[0].data() + k, channels[1].data() + k};
            double* outs[2] = {out[0], out[1]};
            core.ProcessSpan(in, outs, 2, kFramesPerRun, meters);
            benchmark::DoNotOptimize(meters);
        }
        benchmark::DoNotOptimize(out);
        // The mask works because kSignalFrames is a power of two: 65472 + 64 = 65536 wraps to 0.
        k = (k + kFramesPerRun) & (kSignalFrames - 1);
    }

private:
    ECase which;
    // Refers to the function-local static in DrumSignal(), which all runners share and which
    // outlives them.
    const std::vector<double>& signal;
    std::vector<double> channels[2];
    CompressorCore core;
    double out[2][kFramesPerRun] = {};
    orvane::FrameMeters meters[kFramesPerRun] = {};
    int k = 0;
    bool high = false;
};

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        ECase which;
    } cases[] = {
        {"Defaults", ECase::Defaults},
        {"GlueHeavy", ECase::GlueHeavy},
        {"TargetChangeEvery64", ECase::TargetChanges},
        {"AllControlsMoving", ECase::AllControlsMoving},
    };
    for (const auto& c : cases) {
        // Each lambda builds a new runner whenever its benchmark function is entered, so the
        // settling pass runs before the timed loop. The case is captured by value, and
        // registration has to precede Main(), which runs whatever is registered by then.
        orvane_bench::RegisterCase(std::string("ProcessFrame_") + c.name,
                                   [w = c.which] { return std::make_unique<CoreRunner<1>>(w); });
        orvane_bench::RegisterCase(std::string("ProcessSpan64_") + c.name,
                                   [w = c.which] { return std::make_unique<CoreRunner<CompressorCore::kMaxSpan>>(w); });
    }
    return orvane_bench::Main(argc, argv);
}
