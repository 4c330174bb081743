// Cost of Orvane::ProcessBlock per stereo frame at 48 kHz with blocks of 512, against the floor of the
// transcendental calls each frame makes (see bench/common/frame_bench.h).
#include <cmath>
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

using orvane_bench::kFs;
constexpr int kBlock = 512;

enum class ECase { Defaults, GlueHeavy, AutomationEvery64, AllControlsMoving, SubnormalInput, QuietNormalInput };

// The worst case's two settings, every 64 frames the other: each smoothed control always on its way.
constexpr struct {
    EParams param;
    double low, high;
} kMoves[] = {
    {kThreshold, -18, -30}, {kRatio, 2, 4},          {kAttack, 30, 10},      {kRelease, 150, 400},
    {kKnee, 6, 12},         {kDetectorHPF, 80, 150}, {kStereoLink, 100, 50}, {kMix, 100, 70},
    {kOutput, 0, 3},        {kMode, 0, 1},           {kLevelMatch, 0, 1},
};

// A stereo instance, activated the way a host does it, whose ProcessBlock is then called directly, one
// block per run.
class BlockRunner {
public:
    static constexpr int kFramesPerRun = kBlock;

    explicit BlockRunner(ECase which) : which(which) {
        host.get_extension = [](const clap_host_t*, const char*) -> const void* { return nullptr; };
        host.request_restart = host.request_process = host.request_callback = [](const clap_host_t*) {};
        plugin = new Orvane(&desc, &host);
        clap = plugin->clapPlugin();
        clap->init(clap);
        auto* configs = static_cast<const clap_plugin_audio_ports_config_t*>(
            clap->get_extension(clap, CLAP_EXT_AUDIO_PORTS_CONFIG));
        configs->select(clap, 1);
        clap->activate(clap, kFs, 1, kBlock);
        clap->start_processing(clap);
        ConnectStereo();

        if (which == ECase::GlueHeavy) {
            plugin->GetParam(kThreshold)->Set(-36);
            plugin->GetParam(kRatio)->Set(6);
            plugin->GetParam(kMode)->Set(1);
        }
        const std::vector<double>& signal = orvane_bench::DrumSignal();
        const int frames = orvane_bench::kSignalFrames;
        left.resize(frames), right.resize(frames);
        for (int k = 0; k < frames; ++k) {
            left[k] = signal[2 * k], right[k] = signal[2 * k + 1];
            // Subnormal and normal quiet input of the same shape: the first must not cost more.
            if (which == ECase::SubnormalInput) left[k] = right[k] = 1e-310 * (1 + (k & 7));
            if (which == ECase::QuietNormalInput) left[k] = right[k] = 1e-5 * (1 + (k & 7));
        }
        for (int k = 0; k < frames; k += kBlock) Run();  // settle detectors and smoothing
    }
    ~BlockRunner() { clap->destroy(clap); }

    void Run() {
        // What the binding does for host automation: store the value, then record it at its offset.
        if (which == ECase::AutomationEvery64) {
            for (int offset = 0; offset < kBlock; offset += 64) {
                high = !high;
                plugin->GetParam(kThreshold)->Set(high ? -24.0 : -18.0);
                plugin->OnParamChange(kThreshold, iplug::kHost, offset);
            }
        }
        if (which == ECase::AllControlsMoving) {
            for (int offset = 0; offset < kBlock; offset += 64) {
                high = !high;
                for (const auto& m : kMoves) {
                    plugin->GetParam(m.param)->Set(high ? m.high : m.low);
                    plugin->OnParamChange(m.param, iplug::kHost, offset);
                }
            }
        }
        double* inputs[2] = {left.data() + pos, right.data() + pos};
        double* outputs[2] = {outL, outR};
        plugin->ProcessBlock(inputs, outputs, kBlock);
        benchmark::DoNotOptimize(outL);
        benchmark::DoNotOptimize(outR);
        pos = (pos + kBlock) % orvane_bench::kSignalFrames;
    }

private:
    // One process call through the binding connects the two channels.
    void ConnectStereo() {
        double* ptrs[2] = {outL, outR};
        clap_audio_buffer_t buffer{nullptr, ptrs, 2, 0, 0};
        clap_process_t process{};
        process.frames_count = kBlock;
        process.audio_inputs = &buffer;
        process.audio_outputs = &buffer;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        clap->process(clap, &process);
    }

    ECase which;
    clap_plugin_descriptor_t desc{CLAP_VERSION, "org.Halvendt.Orvane", "Orvane", "", "", "", "", "", "", nullptr};
    clap_host_t host{CLAP_VERSION, nullptr, "bench", "", "", "1.0.0", nullptr, nullptr, nullptr, nullptr};
    Orvane* plugin;
    const clap_plugin_t* clap;
    std::vector<double> left, right;
    double outL[kBlock] = {};
    double outR[kBlock] = {};
    int pos = 0;
    bool high = false;
};

}  // namespace

int main(int argc, char** argv) {
    const struct {
        const char* name;
        ECase which;
    } cases[] = {
        {"ProcessBlock_Defaults", ECase::Defaults},
        {"ProcessBlock_GlueHeavy", ECase::GlueHeavy},
        {"ProcessBlock_AutomationEvery64", ECase::AutomationEvery64},
        {"ProcessBlock_AllControlsMoving", ECase::AllControlsMoving},
        {"ProcessBlock_SubnormalInput", ECase::SubnormalInput},
        {"ProcessBlock_QuietNormalInput", ECase::QuietNormalInput},
    };
    for (const auto& c : cases)
        orvane_bench::RegisterCase(c.name, [which = c.which] { return std::make_unique<BlockRunner>(which); });
#ifdef ORVANE_BENCH_LV2_PEERS
    // Peer compressors from Debian's LV2 packages, each case timed against each peer in alternating
    // batches. A peer is set as close to the case as its controls allow (defaults: threshold -18 dB,
    // ratio 2, attack 30 ms, release 150 ms, 6 dB knee), and where our controls move, its matching
    // controls move the same way every 64 frames. LV2 has no events for controls within a run, so a
    // moving peer runs 64 frames at a time, as a host applying that automation runs it, and pays its
    // per-run work eight times a block. A peer that is not installed is left out.
    using lv2_peer::Move;
    using Settings = std::map<std::string, float>;
    const auto db = [](double v) { return static_cast<float>(std::pow(10.0, v / 20)); };
    struct PeerCase {
        const char* name;
        ECase which;
        Settings settings;
        std::vector<Move> moves;
    };
    struct PeerSpec {
        const char* name;
        const char* uri;
        std::vector<PeerCase> cases;
    };
    const Settings lsp{{"al", db(-18)}, {"cr", 2.0f}, {"at", 30.0f}, {"rt", 150.0f}, {"kn", db(-6)}};
    const Settings darc{{"threshold", -18.0f}, {"Ratio", 0.5f}, {"attack", 0.03f}, {"release", 0.15f}};
    const auto with = [](Settings s, const Settings& more) {
        for (const auto& [k, v] : more) s[k] = v;
        return s;
    };
    const std::vector<PeerSpec> peers = {
        {"LspCompressorStereo",
         "http://lsp-plug.in/plugins/lv2/compressor_stereo",
         {{"Defaults", ECase::Defaults, lsp, {}},
          {"GlueHeavy", ECase::GlueHeavy, with(lsp, {{"al", db(-36)}, {"cr", 6.0f}}), {}},
          {"AutomationEvery64", ECase::AutomationEvery64, lsp, {{"al", db(-18), db(-24)}}},
          {"AllControlsMoving",
           ECase::AllControlsMoving,
           lsp,
           {{"al", db(-18), db(-30)},
            {"cr", 2, 4},
            {"at", 30, 10},
            {"rt", 150, 400},
            {"kn", db(-6), db(-12)},
            {"cdr", 0, 0.3f},
            {"cwt", 1, 0.7f},
            {"g_out", 1, db(3)}}}}},
        // x42 darc's ratio control r gives a ratio of 1 / (1 - r).
        {"x42DarcStereo",
         "http://gareus.org/oss/lv2/darc#stereo",
         {{"Defaults", ECase::Defaults, darc, {}},
          {"GlueHeavy", ECase::GlueHeavy, with(darc, {{"threshold", -36.0f}, {"Ratio", 5.0f / 6}}), {}},
          {"AutomationEvery64", ECase::AutomationEvery64, darc, {{"threshold", -18, -24}}},
          {"AllControlsMoving",
           ECase::AllControlsMoving,
           darc,
           {{"threshold", -18, -30}, {"Ratio", 0.5f, 0.75f}, {"attack", 0.03f, 0.01f}, {"release", 0.15f, 0.4f}}}}},
        // Our own LV2 bundle at its defaults, where the LV2 path finds it (installed into ~/.lv2, or
        // LV2_PATH=build/release): what the LV2 binding's run adds to the same processing.
        {"OrvaneLV2", "https://halvendt.org/plugins/orvane", {{"Defaults", ECase::Defaults, {}, {}}}},
    };
    for (const PeerSpec& peer : peers) {
        if (!lv2_peer::Peer(peer.uri, {}).Ok()) {
            std::printf("peer %s is not installed; skipped\n", peer.name);
            continue;
        }
        for (const PeerCase& c : peer.cases)
            benchmark::RegisterBenchmark((std::string("Versus/") + c.name + "/" + peer.name).c_str(),
                                         [&peer, &c](benchmark::State& state) {
                                             BlockRunner ours(c.which);
                                             lv2_peer::Peer theirs(peer.uri, c.settings, c.moves);
                                             if (!theirs.Ok()) return state.SkipWithError("a control is missing");
                                             orvane_bench::RunVersus(state, ours, theirs);
                                         })
                ->UseManualTime()
                ->MinTime(3.0);
    }
#endif
    return orvane_bench::Main(argc, argv);
}
