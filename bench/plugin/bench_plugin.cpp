// Cost of Orvane::ProcessBlock per stereo frame at 48 kHz with blocks of 512, against the floor of the
// transcendental calls each frame makes.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/FrameBench.h"
#include "framework/clap/clap.h"
#include "plugin/Orvane.h"

namespace {

using frame_bench::kFs;
constexpr int kBlock = 512;

// A stereo instance, activated the way a host does it, whose ProcessBlock is then called directly.
class Instance {
public:
    Instance() {
        host_.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
        host_.request_restart = host_.request_process = host_.request_callback = [](const clap_host_t*) {};
        plugin = new Orvane(&desc_, &host_);
        clap_ = plugin->clapPlugin();
        clap_->init(clap_);
        auto* configs = static_cast<const clap_plugin_audio_ports_config_t*>(
            clap_->get_extension(clap_, CLAP_EXT_AUDIO_PORTS_CONFIG));
        configs->select(clap_, 1);
        clap_->activate(clap_, kFs, 1, kBlock);
        clap_->start_processing(clap_);
        // One process call connects the two channels.
        std::vector<double> a(kBlock), b(kBlock);
        double* ptrs[2] = {a.data(), b.data()};
        clap_audio_buffer_t buffer{nullptr, ptrs, 2, 0, 0};
        clap_process_t process{};
        process.frames_count = kBlock;
        process.audio_inputs = &buffer;
        process.audio_outputs = &buffer;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        clap_->process(clap_, &process);
    }
    ~Instance() { clap_->destroy(clap_); }

    Orvane* plugin;

private:
    clap_plugin_descriptor_t desc_{CLAP_VERSION, "org.Halvendt.Orvane", "Orvane", "", "", "", "", "", "", nullptr};
    clap_host_t host_{CLAP_VERSION, nullptr, "bench", "", "", "1.0.0", nullptr, nullptr, nullptr, nullptr};
    const clap_plugin_t* clap_;
};

enum class Case { kDefaults, kGlueHeavy, kAutomationEvery64, kSubnormalInput, kNormalQuietInput };

void RunProcessBlock(benchmark::State& state, Case which) {
    Instance instance;
    Orvane& p = *instance.plugin;
    if (which == Case::kGlueHeavy) {
        p.GetParam(kThreshold)->Set(-36);
        p.GetParam(kRatio)->Set(6);
        p.GetParam(kMode)->Set(1);
    }

    // De-interleaved copy of the test signal, processed block after block.
    const std::vector<double>& signal = frame_bench::DrumSignal();
    const int frames = frame_bench::kSignalFrames;
    std::vector<double> left(frames), right(frames);
    for (int k = 0; k < frames; ++k) {
        left[k] = signal[2 * k], right[k] = signal[2 * k + 1];
        if (which == Case::kSubnormalInput) left[k] = right[k] = 1e-310 * (1 + (k & 7));
        if (which == Case::kNormalQuietInput) left[k] = right[k] = 1e-5 * (1 + (k & 7));
    }
    std::vector<double> outL(kBlock), outR(kBlock);
    double* outputs[2] = {outL.data(), outR.data()};

    int pos = 0;
    bool high = false;
    int64_t processed = 0;
    for (auto _ : state) {
        if (which == Case::kAutomationEvery64) {
            // What the binding does for host automation: store the value, then record it at its offset.
            for (int offset = 0; offset < kBlock; offset += 64) {
                high = !high;
                p.GetParam(kThreshold)->Set(high ? -24.0 : -18.0);
                p.OnParamChange(kThreshold, iplug::kHost, offset);
            }
        }
        double* inputs[2] = {left.data() + pos, right.data() + pos};
        p.ProcessBlock(inputs, outputs, kBlock);
        benchmark::DoNotOptimize(outL.data());
        benchmark::DoNotOptimize(outR.data());
        pos = (pos + kBlock) % frames;
        processed += kBlock;
    }
    frame_bench::SetFramesCounter(state, processed);
}

void BM_TranscendentalFloor(benchmark::State& state) { frame_bench::TranscendentalFloor(state); }
void BM_ProcessBlock_Defaults(benchmark::State& state) { RunProcessBlock(state, Case::kDefaults); }
void BM_ProcessBlock_GlueHeavy(benchmark::State& state) { RunProcessBlock(state, Case::kGlueHeavy); }
void BM_ProcessBlock_AutomationEvery64(benchmark::State& state) { RunProcessBlock(state, Case::kAutomationEvery64); }
void BM_ProcessBlock_SubnormalInput(benchmark::State& state) { RunProcessBlock(state, Case::kSubnormalInput); }
void BM_ProcessBlock_QuietNormalInput(benchmark::State& state) { RunProcessBlock(state, Case::kNormalQuietInput); }

BENCHMARK(BM_TranscendentalFloor);
BENCHMARK(BM_ProcessBlock_Defaults);
BENCHMARK(BM_ProcessBlock_GlueHeavy);
BENCHMARK(BM_ProcessBlock_AutomationEvery64);
BENCHMARK(BM_ProcessBlock_SubnormalInput);
BENCHMARK(BM_ProcessBlock_QuietNormalInput);

}  // namespace

int main(int argc, char** argv) {
    return frame_bench::RunWithFloorSummary(argc, argv, "BM_TranscendentalFloor");
}
