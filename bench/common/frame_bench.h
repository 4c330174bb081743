#pragma once
// Shared pieces of the per-frame benchmarks: a drum-like test signal, the floor of the transcendental
// calls one stereo frame of the compressor makes, and runs that relate every case to that floor.
//
// Per stereo frame the compressor core calls
//   exp    7  (a, e, r == cr, ca, cs, f, q)
//   log10  5  (RMS and peak level per channel; the level-match target while its gate is open, which it
//              is on every signal here)
//   pow    4  (linear gain per channel; level-match gain; output gain)
// The floor makes exactly these 16 calls per frame with arguments of the same magnitudes that change
// every frame, and nothing else.
//
// Two kinds of measurement:
//  - separate runs: Google Benchmark's usual loops, five repetitions, the fastest kept;
//  - paired runs: alternate batches of the floor, the chained floor and the case under test and keep
//    the fastest batch of each, so that all see the same machine state; the ratios come from these. On
//    a machine shared with other work this is far steadier than comparing separate runs.
//
// The chained floor makes the same 16 calls with the data dependencies they have inside a frame:
// exp -> log10 -> pow -> log10 -> pow is a chain that no bit-exact implementation can shorten, so a
// frame costs at least that chain's latency, not the throughput of 16 independent calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace orvane_bench {

constexpr double kFs = 48000;
constexpr int kSignalFrames = 1 << 16;  // ~1.4 s, looped

struct Lcg {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    double Next() {  // [-1, 1)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
};

// Interleaved stereo: a kick (decaying low sine) on every beat at 120 BPM, a noise snare on the
// off-beats and hi-hat ticks over low noise.
inline const std::vector<double>& DrumSignal() {
    static const std::vector<double> kSignal = [] {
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
    return kSignal;
}

// The audio thread runs with flush-to-zero and denormals-are-zero; so do the benchmarks.
struct DenormalGuard {
#if defined(__x86_64__) || defined(_M_X64)
    unsigned saved = _mm_getcsr();
    DenormalGuard() {
        _mm_setcsr(saved | 0x8040);
    }
    ~DenormalGuard() {
        _mm_setcsr(saved);
    }
#endif
};

// One frame's transcendental calls; Run() makes them for one frame.
class FloorRunner {
public:
    static constexpr int kFramesPerRun = 1;

    explicit FloorRunner(bool chained = false) : chained(chained), args(kN) {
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
            a.logs[4] = 1.5 + 0.2 * rng.Next();   // dry / wet power
            a.pows[0] = -0.2 * (1 + rng.Next());  // -G/20
            a.pows[1] = -0.2 * (1 + rng.Next());
            a.pows[2] = 0.1 * (1 + rng.Next());  // matchDb * LM / 20
            a.pows[3] = 0.05 * rng.Next();       // output / 20
        }
    }

    void Run() { chained ? ChainedFrame() : Frame(); }

private:
    // The 16 calls, all independent of one another.
    void Frame() {
        const Args& a = args[k];
        for (double x : a.exps) benchmark::DoNotOptimize(std::exp(x));
        for (double x : a.logs) benchmark::DoNotOptimize(std::log10(x));
        for (double x : a.pows) benchmark::DoNotOptimize(std::pow(10.0, x));
        k = (k + 1) & (kN - 1);
    }

    // The same 16 calls with the data dependencies they have inside a frame, each link a single
    // multiply-add that keeps the argument's magnitude: the detector's exponentials (a, e, r) feed the
    // four level logarithms, those feed the two channel gains' powers, which feed the level-match
    // logarithm, which feeds the level-match gain's power. ca, cs, f, q and the output gain's power hang
    // off nothing. Frames are independent of one another, as they nearly are in the core.
    void ChainedFrame() {
        const Args& a = args[k];
        const double ea = std::exp(a.exps[0]);
        const double ee = std::exp(a.exps[1]);
        const double er = std::exp(a.exps[2]);
        const double l0 = std::log10(a.logs[0] * ee);
        const double l1 = std::log10(a.logs[1] * ee * ea);
        const double l2 = std::log10(a.logs[2] * er);
        const double l3 = std::log10(a.logs[3] * er * ea);
        const double ca = std::exp(a.exps[3]);
        const double cs = std::exp(a.exps[4]);
        const double g0 = std::pow(10.0, a.pows[0] + 1e-9 * (l0 + l2 + ca + cs));
        const double g1 = std::pow(10.0, a.pows[1] + 1e-9 * (l1 + l3 + ca + cs));
        const double f = std::exp(a.exps[5]);
        const double q = std::exp(a.exps[6]);
        const double go = std::pow(10.0, a.pows[3]);
        const double lm = std::log10(a.logs[4] + 1e-9 * (g0 + g1 + f + q));
        const double gm = std::pow(10.0, a.pows[2] + 1e-9 * lm);
        benchmark::DoNotOptimize(gm * go);
        k = (k + 1) & (kN - 1);
    }

    static constexpr int kN = 4096;
    struct Args {
        double exps[7];
        double logs[5];
        double pows[4];
    };
    bool chained;
    std::vector<Args> args;
    int k = 0;
};

inline void SetFrameCounters(benchmark::State& state, int64_t frames) {
    state.SetItemsProcessed(frames);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A separate run of a runner: anything with Run() processing Runner::kFramesPerRun frames.
template <typename Runner>
void RunSeparate(benchmark::State& state, Runner& runner) {
    DenormalGuard guard;
    int64_t frames = 0;
    for (auto _ : state) {
        runner.Run();
        frames += Runner::kFramesPerRun;
    }
    SetFrameCounters(state, frames);
}

// Paired batches of about 1024 frames; the iteration's time is the runner's batch.
template <typename Runner>
void RunPaired(benchmark::State& state, Runner& runner) {
    using Clock = std::chrono::steady_clock;
    constexpr int kRuns = std::max(1, 1024 / Runner::kFramesPerRun);
    constexpr int kFrames = kRuns * Runner::kFramesPerRun;
    DenormalGuard guard;
    FloorRunner floor(false), chained(true);
    const auto ns = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::nano>(b - a).count() / kFrames;
    };
    double best = std::numeric_limits<double>::infinity();
    double bestFloor = best, bestChained = best;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kFrames; ++i) floor.Run();
        const auto t1 = Clock::now();
        for (int i = 0; i < kFrames; ++i) chained.Run();
        const auto t2 = Clock::now();
        for (int i = 0; i < kRuns; ++i) runner.Run();
        const auto t3 = Clock::now();
        bestFloor = std::min(bestFloor, ns(t0, t1));
        bestChained = std::min(bestChained, ns(t1, t2));
        best = std::min(best, ns(t2, t3));
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
    }
    state.counters["case_ns"] = best;
    state.counters["floor_ns"] = bestFloor;
    state.counters["chained_ns"] = bestChained;
    state.counters["ratio"] = best / bestFloor;
    state.counters["x_realtime"] = 1e9 / (best * kFs);
}

// Two runners in alternating batches of about 4096 frames, the fastest batch of each kept: ours against
// a peer, both on the same signal and machine state. The iteration's time is ours.
template <typename Ours, typename Peer>
void RunVersus(benchmark::State& state, Ours& ours, Peer& peer) {
    using Clock = std::chrono::steady_clock;
    constexpr int kOursRuns = std::max(1, 4096 / Ours::kFramesPerRun);
    constexpr int kPeerRuns = std::max(1, 4096 / Peer::kFramesPerRun);
    DenormalGuard guard;
    const auto ns = [](Clock::time_point a, Clock::time_point b, int frames) {
        return std::chrono::duration<double, std::nano>(b - a).count() / frames;
    };
    double bestOurs = std::numeric_limits<double>::infinity(), bestPeer = bestOurs;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kOursRuns; ++i) ours.Run();
        const auto t1 = Clock::now();
        for (int i = 0; i < kPeerRuns; ++i) peer.Run();
        const auto t2 = Clock::now();
        bestOurs = std::min(bestOurs, ns(t0, t1, kOursRuns * Ours::kFramesPerRun));
        bestPeer = std::min(bestPeer, ns(t1, t2, kPeerRuns * Peer::kFramesPerRun));
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["ours_ns"] = bestOurs;
    state.counters["peer_ns"] = bestPeer;
    state.counters["ratio"] = bestOurs / bestPeer;
}

inline double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// Registers a separate run (five repetitions, fastest kept) and, unless it is a floor itself, a paired
// run of one case.
template <typename MakeRunner>
void RegisterCase(const std::string& name, MakeRunner make, bool paired = true) {
    benchmark::RegisterBenchmark(("Separate/" + name).c_str(),
                                 [make](benchmark::State& state) {
                                     auto runner = make();
                                     RunSeparate(state, *runner);
                                 })
        ->Repetitions(5)
        ->ComputeStatistics("min", Fastest)
        ->DisplayAggregatesOnly(true);
    if (!paired) return;
    benchmark::RegisterBenchmark(("Paired/" + name).c_str(),
                                 [make](benchmark::State& state) {
                                     auto runner = make();
                                     RunPaired(state, *runner);
                                 })
        ->UseManualTime()
        ->MinTime(2.0);
}

// Console output plus a closing summary: ns per frame, times real time at 48 kHz, ratio to the floor.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const std::string name = run.run_name.function_name;
            if (name.rfind("Versus/", 0) == 0) {
                versus[name.substr(7)] = {run.counters.at("ours_ns"), run.counters.at("peer_ns")};
            } else if (name.rfind("Paired/", 0) == 0) {
                paired[name.substr(7)] = {run.counters.at("case_ns"), run.counters.at("floor_ns"),
                                          run.counters.at("chained_ns")};
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                const auto it = run.counters.find("ns_per_frame");
                if (it != run.counters.end()) separate[name.substr(name.find('/') + 1)] = it->second.value * 1e9;
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (!separate.empty()) {
            std::printf("\nSeparate runs, fastest of five repetitions (CPU time), per stereo frame at 48 kHz:\n");
            std::printf("  %-36s %10s %12s\n", "case", "ns/frame", "x real time");
            for (const auto& [name, ns] : separate)
                std::printf("  %-36s %10.1f %12.0f\n", name.c_str(), ns, 1e9 / (ns * kFs));
        }
        if (!paired.empty()) {
            std::printf("\nPaired batches (fastest batch of each), per stereo frame at 48 kHz:\n");
            std::printf("  %-30s %9s %12s %9s %15s %11s %16s\n", "case", "ns/frame", "x real time", "floor ns",
                        "ratio to floor", "chained ns", "ratio to chained");
            for (const auto& [name, p] : paired)
                std::printf("  %-30s %9.1f %12.0f %9.1f %15.3f %11.1f %16.3f\n", name.c_str(), p.caseNs,
                            1e9 / (p.caseNs * kFs), p.floorNs, p.caseNs / p.floorNs, p.chainedNs,
                            p.caseNs / p.chainedNs);
        }
        if (!versus.empty()) {
            std::printf(
                "\nAgainst peers in alternating batches (fastest batch of each), per stereo frame at 48 kHz:\n");
            std::printf("  %-40s %9s %9s %15s\n", "ours vs peer", "ours ns", "peer ns", "ratio ours/peer");
            for (const auto& [name, v] : versus)
                std::printf("  %-40s %9.1f %9.1f %15.3f\n", name.c_str(), v.first, v.second, v.first / v.second);
        }
    }

private:
    std::map<std::string, std::pair<double, double>> versus;
    struct Paired {
        double caseNs = 0, floorNs = 0, chainedNs = 0;
    };
    std::map<std::string, double> separate;
    std::map<std::string, Paired> paired;
};

// Registers the floors, runs everything and prints the summary.
inline int Main(int argc, char** argv) {
    RegisterCase(
        "TranscendentalFloor", [] { return std::make_unique<FloorRunner>(false); }, false);
    RegisterCase(
        "ChainedFloor", [] { return std::make_unique<FloorRunner>(true); }, false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace orvane_bench
