// Cost of CompressorCore::ProcessFrame per stereo frame at 48 kHz, against the floor of the
// transcendental calls a frame makes (see bench/common/FrameBench.h).
#include <memory>
#include <vector>

#include "bench/common/FrameBench.h"
#include "dsp/CompressorCore.h"

namespace {

using frame_bench::kFs;
using frame_bench::kSignalFrames;
using orvane::CompressorCore;

enum class Case { kDefaults, kGlueHeavy, kTargetChanges };

// The core in one of the benchmark's settings, fed the looped signal one frame per run.
class CoreRunner {
public:
    static constexpr int kFramesPerRun = 1;

    explicit CoreRunner(Case which) : which_(which), signal_(frame_bench::DrumSignal()) {
        core_.sampleRate = kFs;
        core_.smoothingCoeff = 1 - std::exp(-1 / (kFs * 0.02));
        core_.rampStep = 1 / (kFs * 0.005);
        core_.Reset();
        if (which == Case::kGlueHeavy) {
            core_.target[CompressorCore::kCtlThreshold] = -36;
            core_.target[CompressorCore::kCtlRatio] = 6;
            core_.target[CompressorCore::kCtlMode] = 1;
        }
        frame_bench::DenormalGuard guard;
        for (int k = 0; k < kSignalFrames; ++k) Run();  // settle detectors and smoothing
    }

    void Run() {
        if (which_ == Case::kTargetChanges && (k_ & 63) == 0) {
            high_ = !high_;
            core_.target[CompressorCore::kCtlThreshold] = high_ ? -24.0 : -18.0;
            core_.target[CompressorCore::kCtlAttack] = high_ ? 10.0 : 30.0;
            core_.target[CompressorCore::kCtlMix] = high_ ? 0.8 : 1.0;
        }
        const orvane::FrameMeters m = core_.ProcessFrame(&signal_[2 * k_], out_, 2);
        benchmark::DoNotOptimize(out_);
        benchmark::DoNotOptimize(m);
        k_ = (k_ + 1) & (kSignalFrames - 1);
    }

private:
    Case which_;
    const std::vector<double>& signal_;
    CompressorCore core_;
    double out_[2] = {0, 0};
    int k_ = 0;
    bool high_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    frame_bench::RegisterCase("ProcessFrame_Defaults", [] { return std::make_unique<CoreRunner>(Case::kDefaults); });
    frame_bench::RegisterCase("ProcessFrame_GlueHeavy", [] { return std::make_unique<CoreRunner>(Case::kGlueHeavy); });
    frame_bench::RegisterCase("ProcessFrame_TargetChangeEvery64",
                              [] { return std::make_unique<CoreRunner>(Case::kTargetChanges); });
    return frame_bench::Main(argc, argv);
}
