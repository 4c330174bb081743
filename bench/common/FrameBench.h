#pragma once
// Shared pieces of the per-frame benchmarks: a drum-like test signal, the floor of the transcendental
// calls one stereo frame of the compressor makes, and a summary that relates every case to that floor.
//
// Per stereo frame the compressor core calls
//   exp    7  (detector high-pass, RMS window, release, attack, slow release, level-match slow and gate)
//   log10  5  (RMS and peak level per channel; the level-match target while its gate is open)
//   pow    4  (linear gain per channel; level-match gain; output gain)
// The floor makes exactly these calls with arguments of the real magnitudes that change every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace frame_bench {

constexpr double kFs = 48000;
constexpr int kSignalFrames = 1 << 16;  // ~1.4 s, looped

struct Lcg {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    double Next() {  // [-1, 1)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
};

// Interleaved stereo: a kick on every beat at 120 BPM, a noise snare on the off-beats and hi-hat ticks
// over low noise.
inline const std::vector<double>& DrumSignal() {
    static const std::vector<double> signal = [] {
        std::vector<double> s(2 * kSignalFrames);
        Lcg rng;
        const int beat = static_cast<int>(kFs / 2);
        for (int k = 0; k < kSignalFrames; ++k) {
            const double t = (k % beat) / kFs;
            const double kick = 0.9 * std::exp(-t / 0.12) * std::sin(2 * 3.141592653589793 * 55 * t);
            const double snare = 0.5 * std::exp(-(((k + beat / 2) % beat) / kFs) / 0.08);
            const double hat = 0.15 * std::exp(-((k % (beat / 4)) / kFs) / 0.01);
            const double n1 = rng.Next(), n2 = rng.Next(), n3 = rng.Next();
            s[2 * k] = kick + snare * n1 + hat * n2 + 0.01 * n3;
            s[2 * k + 1] = kick + snare * (0.7 * n1 + 0.3 * n2) + hat * n3 + 0.01 * n2;
        }
        return s;
    }();
    return signal;
}

// The audio thread runs with flush-to-zero and denormals-are-zero; so do the benchmarks.
struct DenormalGuard {
#if defined(__x86_64__) || defined(_M_X64)
    unsigned saved = _mm_getcsr();
    DenormalGuard() { _mm_setcsr(saved | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(saved); }
#endif
};

inline void SetFramesCounter(benchmark::State& state, int64_t frames) {
    state.SetItemsProcessed(frames);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

inline void TranscendentalFloor(benchmark::State& state) {
    DenormalGuard guard;
    constexpr int kN = 4096;
    struct Args {
        double exps[7];
        double logs[5];
        double pows[4];
    };
    std::vector<Args> args(kN);
    Lcg rng;
    for (Args& a : args) {
        const double j = 1 + 1e-3 * rng.Next();  // a slowly moving control
        a.exps[0] = -6.283185307179586 * 80 * j / kFs;
        a.exps[1] = -1 / (kFs * 0.01 * j);
        a.exps[2] = -1 / (kFs * 150 * j * 0.001);
        a.exps[3] = -1 / (kFs * 30 * j * 0.001);
        a.exps[4] = -1 / (kFs * 150 * j * 0.004);
        a.exps[5] = -1 / (kFs * 3.0 * j);
        a.exps[6] = -1 / (kFs * 0.05 * j);
        a.logs[0] = 0.02 * (1.5 + rng.Next());  // mean squares
        a.logs[1] = 0.02 * (1.5 + rng.Next());
        a.logs[2] = 0.3 * (1.5 + rng.Next());  // peaks
        a.logs[3] = 0.3 * (1.5 + rng.Next());
        a.logs[4] = 1.5 + 0.2 * rng.Next();  // dry / wet power
        a.pows[0] = -0.2 * (1 + rng.Next());  // -G/20
        a.pows[1] = -0.2 * (1 + rng.Next());
        a.pows[2] = 0.1 * (1 + rng.Next());  // matchDb * LM / 20
        a.pows[3] = 0.05 * rng.Next();       // output / 20
    }
    int k = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const Args& a = args[k];
        for (double x : a.exps) benchmark::DoNotOptimize(std::exp(x));
        for (double x : a.logs) benchmark::DoNotOptimize(std::log10(x));
        for (double x : a.pows) benchmark::DoNotOptimize(std::pow(10.0, x));
        k = (k + 1) & (kN - 1);
        ++frames;
    }
    SetFramesCounter(state, frames);
}

// Console output plus a closing table: ns per frame, times real time at 48 kHz and ratio to the floor.
class FloorSummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit FloorSummaryReporter(std::string floorName) : floorName_(std::move(floorName)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const auto it = run.counters.find("ns_per_frame");
            if (it != run.counters.end()) nsPerFrame_[run.run_name.function_name] = it->second.value * 1e9;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto floorIt = nsPerFrame_.find(floorName_);
        std::printf("\n%-44s %12s %14s %14s\n", "case", "ns/frame", "x real time", "ratio to floor");
        for (const auto& [name, ns] : nsPerFrame_) {
            const double realtime = 1e9 / (ns * kFs);
            if (floorIt != nsPerFrame_.end() && name != floorIt->first)
                std::printf("%-44s %12.2f %14.0f %14.3f\n", name.c_str(), ns, realtime, ns / floorIt->second);
            else
                std::printf("%-44s %12.2f %14.0f %14s\n", name.c_str(), ns, realtime, "-");
        }
    }

private:
    std::string floorName_;
    std::map<std::string, double> nsPerFrame_;
};

inline int RunWithFloorSummary(int argc, char** argv, const char* floorName) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FloorSummaryReporter reporter(floorName);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace frame_bench
