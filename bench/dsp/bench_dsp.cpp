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

enum class ECase { Defaults, GlueHeavy, TargetChanges, AllControlsMoving };

// The core in one of the benchmark's settings, fed the looped signal one frame per run, or a span of
// frames per run through ProcessSpan as the block processor does.
template <int FramesPerRun>
class CoreRunner {
public:
    static constexpr int kFramesPerRun = FramesPerRun;

    explicit CoreRunner(ECase which) : which(which), signal(orvane_bench::DrumSignal()) {
        for (int c = 0; c < 2; ++c) {
            channels[c].resize(kSignalFrames);
            for (int k = 0; k < kSignalFrames; ++k) channels[c][k] = this->signal[2 * k + c];
        }
        this->core.SetSampleRate(kFs);
        this->core.Reset();
        if (which == ECase::GlueHeavy) {
            this->core.SetTarget(CompressorCore::kCtlThreshold, -36);
            this->core.SetTarget(CompressorCore::kCtlRatio, 6);
            this->core.SetTarget(CompressorCore::kCtlMode, 1);
        }
        orvane_bench::DenormalGuard guard;
        for (int k = 0; k < kSignalFrames; k += kFramesPerRun) Run();  // settle detectors and smoothing
    }

    void Run() {
        if (this->which == ECase::TargetChanges && (this->k & 63) == 0) {
            this->high = !this->high;
            this->core.SetTarget(CompressorCore::kCtlThreshold, this->high ? -24.0 : -18.0);
            this->core.SetTarget(CompressorCore::kCtlAttack, this->high ? 10.0 : 30.0);
            this->core.SetTarget(CompressorCore::kCtlMix, this->high ? 0.8 : 1.0);
        }
        if (this->which == ECase::AllControlsMoving && (this->k & 63) == 0) {
            // The worst case: every exponentially smoothed control is always on its way somewhere.
            this->high = !this->high;
            const double low[] = {-18, 2, 30, 150, 6, 80, 1, 1, 0, 0, 1, 0, 0};
            const double high[] = {-30, 4, 10, 400, 12, 150, 0.5, 0.7, 3, 1, 1, 1, 0};
            for (int i = 0; i < CompressorCore::kNumControls; ++i)
                this->core.SetTarget(static_cast<CompressorCore::EControl>(i), this->high ? high[i] : low[i]);
        }
        if constexpr (kFramesPerRun == 1) {
            const orvane::FrameMeters m = this->core.ProcessFrame(&this->signal[2 * this->k], this->out[0], 2);
            benchmark::DoNotOptimize(m);
        } else {
            const double* in[2] = {channels[0].data() + this->k, channels[1].data() + this->k};
            double* out[2] = {this->out[0], this->out[1]};
            this->core.ProcessSpan(in, out, 2, kFramesPerRun, meters);
            benchmark::DoNotOptimize(meters);
        }
        benchmark::DoNotOptimize(this->out);
        this->k = (this->k + kFramesPerRun) & (kSignalFrames - 1);
    }

private:
    ECase which;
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
        orvane_bench::RegisterCase(std::string("ProcessFrame_") + c.name,
                                   [w = c.which] { return std::make_unique<CoreRunner<1>>(w); });
        orvane_bench::RegisterCase(std::string("ProcessSpan64_") + c.name,
                                   [w = c.which] { return std::make_unique<CoreRunner<CompressorCore::kMaxSpan>>(w); });
    }
    return orvane_bench::Main(argc, argv);
}
