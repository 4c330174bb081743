// Cost of Orvane::ProcessBlock per stereo frame at 48 kHz with blocks of 512, against the floor of the
// transcendental calls each frame makes (see bench/common/frame_bench.h).
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/frame_bench.h"
#include "framework/clap/clap.h"
#include "plugin/Orvane.h"
#ifdef ORVANE_BENCH_LV2_PEERS
#include "bench/plugin/lv2_peer.h"
#endif

namespace {

using frame_bench::kFs;
constexpr int kBlock = 512;

enum class Case { kDefaults, kGlueHeavy, kAutomationEvery64, kSubnormalInput, kQuietNormalInput };

// A stereo instance, activated the way a host does it, whose ProcessBlock is then called directly, one
// block per run.
class BlockRunner {
public:
    static constexpr int kFramesPerRun = kBlock;

    explicit BlockRunner(Case which) : which_(which) {
        host_.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
        host_.request_restart = host_.request_process = host_.request_callback = [](const clap_host_t*) {};
        plugin_ = new Orvane(&desc_, &host_);
        clap_ = plugin_->clapPlugin();
        clap_->init(clap_);
        auto* configs = static_cast<const clap_plugin_audio_ports_config_t*>(
            clap_->get_extension(clap_, CLAP_EXT_AUDIO_PORTS_CONFIG));
        configs->select(clap_, 1);
        clap_->activate(clap_, kFs, 1, kBlock);
        clap_->start_processing(clap_);
        ConnectStereo();

        if (which == Case::kGlueHeavy) {
            plugin_->GetParam(kThreshold)->Set(-36);
            plugin_->GetParam(kRatio)->Set(6);
            plugin_->GetParam(kMode)->Set(1);
        }
        const std::vector<double>& signal = frame_bench::DrumSignal();
        const int frames = frame_bench::kSignalFrames;
        left_.resize(frames), right_.resize(frames);
        for (int k = 0; k < frames; ++k) {
            left_[k] = signal[2 * k], right_[k] = signal[2 * k + 1];
            // Subnormal and normal quiet input of the same shape: the first must not cost more.
            if (which == Case::kSubnormalInput) left_[k] = right_[k] = 1e-310 * (1 + (k & 7));
            if (which == Case::kQuietNormalInput) left_[k] = right_[k] = 1e-5 * (1 + (k & 7));
        }
        for (int k = 0; k < frames; k += kBlock) Run();  // settle detectors and smoothing
    }
    ~BlockRunner() { clap_->destroy(clap_); }

    void Run() {
        if (which_ == Case::kAutomationEvery64) {
            // What the binding does for host automation: store the value, then record it at its offset.
            for (int offset = 0; offset < kBlock; offset += 64) {
                high_ = !high_;
                plugin_->GetParam(kThreshold)->Set(high_ ? -24.0 : -18.0);
                plugin_->OnParamChange(kThreshold, iplug::kHost, offset);
            }
        }
        double* inputs[2] = {left_.data() + pos_, right_.data() + pos_};
        double* outputs[2] = {outL_, outR_};
        plugin_->ProcessBlock(inputs, outputs, kBlock);
        benchmark::DoNotOptimize(outL_);
        benchmark::DoNotOptimize(outR_);
        pos_ = (pos_ + kBlock) % frame_bench::kSignalFrames;
    }

private:
    // One process call through the binding connects the two channels.
    void ConnectStereo() {
        double* ptrs[2] = {outL_, outR_};
        clap_audio_buffer_t buffer{nullptr, ptrs, 2, 0, 0};
        clap_process_t process{};
        process.frames_count = kBlock;
        process.audio_inputs = &buffer;
        process.audio_outputs = &buffer;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        clap_->process(clap_, &process);
    }

    Case which_;
    clap_plugin_descriptor_t desc_{CLAP_VERSION, "org.Halvendt.Orvane", "Orvane", "", "", "", "", "", "", nullptr};
    clap_host_t host_{CLAP_VERSION, nullptr, "bench", "", "", "1.0.0", nullptr, nullptr, nullptr, nullptr};
    Orvane* plugin_;
    const clap_plugin_t* clap_;
    std::vector<double> left_, right_;
    double outL_[kBlock] = {};
    double outR_[kBlock] = {};
    int pos_ = 0;
    bool high_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        Case which;
    } cases[] = {
        {"ProcessBlock_Defaults", Case::kDefaults},
        {"ProcessBlock_GlueHeavy", Case::kGlueHeavy},
        {"ProcessBlock_AutomationEvery64", Case::kAutomationEvery64},
        {"ProcessBlock_SubnormalInput", Case::kSubnormalInput},
        {"ProcessBlock_QuietNormalInput", Case::kQuietNormalInput},
    };
    for (const auto& c : cases)
        frame_bench::RegisterCase(c.name, [which = c.which] { return std::make_unique<BlockRunner>(which); });
#ifdef ORVANE_BENCH_LV2_PEERS
    // Peer compressors from Debian's LV2 packages, set as close to our defaults as their controls allow
    // (threshold -18 dB, ratio 2, attack 30 ms, release 150 ms, 6 dB knee), each timed against our
    // ProcessBlock with the defaults in alternating batches; a peer that is not installed is left out.
    const struct {
        const char* name;
        const char* uri;
        std::map<std::string, float> settings;
    } peers[] = {
        {"LspCompressorStereo",
         "http://lsp-plug.in/plugins/lv2/compressor_stereo",
         {{"al", 0.125893f}, {"cr", 2.0f}, {"at", 30.0f}, {"rt", 150.0f}, {"kn", 0.501187f}}},
        {"x42DarcStereo",
         "http://gareus.org/oss/lv2/darc#stereo",
         {{"threshold", -18.0f}, {"Ratio", 0.5f}, {"attack", 0.03f}, {"release", 0.15f}}},
        // Our own LV2 bundle at its defaults, where the LV2 path finds it (installed into ~/.lv2, or
        // LV2_PATH=build/release): what the LV2 binding's run adds to the same processing.
        {"OrvaneLV2", "https://halvendt.org/plugins/orvane", {}},
    };
    for (const auto& peer : peers) {
        if (!lv2_peer::Peer(peer.uri, peer.settings).Ok()) {
            std::printf("peer %s is not installed; skipped\n", peer.name);
            continue;
        }
        benchmark::RegisterBenchmark(("Versus/" + std::string(peer.name)).c_str(),
                                     [&peer](benchmark::State& state) {
                                         BlockRunner ours(Case::kDefaults);
                                         lv2_peer::Peer theirs(peer.uri, peer.settings);
                                         frame_bench::RunVersus(state, ours, theirs);
                                     })
            ->UseManualTime()
            ->MinTime(3.0);
    }
#endif
    return frame_bench::Main(argc, argv);
}
