// Cost of CompressorCore::ProcessFrame per stereo frame at 48 kHz, against the floor of the
// transcendental calls a frame makes (see bench/common/frame_bench.h).
#include <memory>
#include <string>
#include <vector>

#include "bench/common/frame_bench.h"
#include "dsp/CompressorCore.h"

namespace {

using frame_bench::kFs;
using frame_bench::kSignalFrames;
using orvane::CompressorCore;

enum class Case { kDefaults, kGlueHeavy, kTargetChanges, kAllControlsMoving };

// The core in one of the benchmark's settings, fed the looped signal one frame per run, or a span of
// frames per run through ProcessSpan as the block processor does.
template <int FramesPerRun>
class CoreRunner {
public:
    static constexpr int kFramesPerRun = FramesPerRun;

    explicit CoreRunner(Case which) : which_(which), signal_(frame_bench::DrumSignal()) {
        for (int c = 0; c < 2; ++c) {
            channels_[c].resize(kSignalFrames);
            for (int k = 0; k < kSignalFrames; ++k) channels_[c][k] = signal_[2 * k + c];
        }
        core_.SetSampleRate(kFs);
        core_.Reset();
        if (which == Case::kGlueHeavy) {
            core_.SetTarget(CompressorCore::kCtlThreshold, -36);
            core_.SetTarget(CompressorCore::kCtlRatio, 6);
            core_.SetTarget(CompressorCore::kCtlMode, 1);
        }
        frame_bench::DenormalGuard guard;
        for (int k = 0; k < kSignalFrames; k += kFramesPerRun) Run();  // settle detectors and smoothing
    }

    void Run() {
        if (which_ == Case::kTargetChanges && (k_ & 63) == 0) {
            high_ = !high_;
            core_.SetTarget(CompressorCore::kCtlThreshold, high_ ? -24.0 : -18.0);
            core_.SetTarget(CompressorCore::kCtlAttack, high_ ? 10.0 : 30.0);
            core_.SetTarget(CompressorCore::kCtlMix, high_ ? 0.8 : 1.0);
        }
        if (which_ == Case::kAllControlsMoving && (k_ & 63) == 0) {
            // The worst case: every exponentially smoothed control is always on its way somewhere.
            high_ = !high_;
            const double low[] = {-18, 2, 30, 150, 6, 80, 1, 1, 0, 0, 1, 0, 0};
            const double high[] = {-30, 4, 10, 400, 12, 150, 0.5, 0.7, 3, 1, 1, 1, 0};
            for (int i = 0; i < CompressorCore::kNumControls; ++i)
                core_.SetTarget(static_cast<CompressorCore::Control>(i), high_ ? high[i] : low[i]);
        }
        if constexpr (kFramesPerRun == 1) {
            const orvane::FrameMeters m = core_.ProcessFrame(&signal_[2 * k_], out_[0], 2);
            benchmark::DoNotOptimize(m);
        } else {
            const double* in[2] = {channels_[0].data() + k_, channels_[1].data() + k_};
            double* out[2] = {out_[0], out_[1]};
            core_.ProcessSpan(in, out, 2, kFramesPerRun, meters_);
            benchmark::DoNotOptimize(meters_);
        }
        benchmark::DoNotOptimize(out_);
        k_ = (k_ + kFramesPerRun) & (kSignalFrames - 1);
    }

private:
    Case which_;
    const std::vector<double>& signal_;
    std::vector<double> channels_[2];
    CompressorCore core_;
    double out_[2][kFramesPerRun] = {};
    orvane::FrameMeters meters_[kFramesPerRun] = {};
    int k_ = 0;
    bool high_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        Case which;
    } cases[] = {
        {"Defaults", Case::kDefaults},
        {"GlueHeavy", Case::kGlueHeavy},
        {"TargetChangeEvery64", Case::kTargetChanges},
        {"AllControlsMoving", Case::kAllControlsMoving},
    };
    for (const auto& c : cases) {
        frame_bench::RegisterCase(std::string("ProcessFrame_") + c.name,
                                  [w = c.which] { return std::make_unique<CoreRunner<1>>(w); });
        frame_bench::RegisterCase(std::string("ProcessSpan64_") + c.name,
                                  [w = c.which] { return std::make_unique<CoreRunner<CompressorCore::kMaxSpan>>(w); });
    }
    return frame_bench::Main(argc, argv);
}
