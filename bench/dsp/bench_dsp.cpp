// Cost of CompressorCore::ProcessFrame per stereo frame at 48 kHz, against
// the floor of the transcendental calls a frame makes.
//
// Per stereo frame ProcessFrame calls (Coefficients.h, Detector.h,
// StereoLink.h, LevelMatch.h, OutputStage.h):
//   exp    7  (a, e, r == cr, ca, cs, f, q)
//   log10  5  (RMS and peak level per channel; the level-match target while
//              its gate is open, which it is on every signal here)
//   pow    4  (linear gain per channel; level-match gain; output gain)
// The floor makes exactly these 16 calls per frame with arguments of the same
// magnitudes that change every frame, and nothing else.
//
// Two kinds of measurement:
//  - BM_ProcessFrame_* and BM_TranscendentalFloor: Google Benchmark's usual
//    loops, five repetitions each.
//  - BM_Paired_*: alternates batches of 1024 frames of the floor, the chained
//    floor and the core and keeps the fastest batch of each, so that all see
//    the same machine state; the ratios come from these. On a machine shared
//    with other work this is far steadier than comparing separate runs.
//
// The chained floor (BM_ChainedFloor) makes the same 16 calls with the data
// dependencies they have inside a frame: exp -> log10 -> pow -> log10 -> pow
// is a chain that no bit-exact implementation can shorten, so a frame costs
// at least that chain's latency, not the throughput of 16 independent calls.
// A closing summary prints ns per frame, how many times faster than real
// time at 48 kHz (1e9 / (ns * 48000)), and the ratio to the floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "dsp/CompressorCore.h"

namespace {

using orvane::CompressorCore;

constexpr double kFs = 48000;
constexpr int kSignalFrames = 1 << 16;  // ~1.4 s, looped

struct Lcg {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  double Next()  // [-1, 1)
  {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
};

// Drum-like stereo signal: a kick (decaying low sine) on every beat at 120
// BPM, a noise snare on the off-beats, hi-hat ticks, over low noise.
const std::vector<double>& Signal()
{
  static const std::vector<double> signal = [] {
    std::vector<double> s(2 * kSignalFrames);
    Lcg rng;
    const int beat = static_cast<int>(kFs / 2);
    for (int k = 0; k < kSignalFrames; ++k) {
      const double t = (k % beat) / kFs;
      const double kick = 0.9 * std::exp(-t / 0.12) * std::sin(2 * 3.141592653589793 * 55 * t);
      const int sn = (k + beat / 2) % beat;
      const double snare = 0.5 * std::exp(-(sn / kFs) / 0.08);
      const int hat = k % (beat / 4);
      const double hatEnv = 0.15 * std::exp(-(hat / kFs) / 0.01);
      const double n1 = rng.Next(), n2 = rng.Next(), n3 = rng.Next();
      s[2 * k] = kick + snare * n1 + hatEnv * n2 + 0.01 * n3;
      s[2 * k + 1] = kick + snare * (0.7 * n1 + 0.3 * n2) + hatEnv * n3 + 0.01 * n2;
    }
    return s;
  }();
  return signal;
}

// The block processor runs the core with flush-to-zero and
// denormals-are-zero set; the benchmark does the same.
struct DenormalGuard {
#if defined(__x86_64__) || defined(_M_X64)
  unsigned saved = _mm_getcsr();
  DenormalGuard() { _mm_setcsr(saved | 0x8040); }
  ~DenormalGuard() { _mm_setcsr(saved); }
#endif
};

enum class Case { kDefaults, kGlueHeavy, kTargetChanges };

// The core in one of the benchmark's settings, fed the looped signal.
class CoreRunner {
public:
  explicit CoreRunner(Case which) : which_(which), signal_(Signal())
  {
    core_.sampleRate = kFs;
    core_.smoothingCoeff = 1 - std::exp(-1 / (kFs * 0.02));
    core_.rampStep = 1 / (kFs * 0.005);
    core_.Reset();
    if (which == Case::kGlueHeavy) {
      core_.target[CompressorCore::kCtlThreshold] = -36;
      core_.target[CompressorCore::kCtlRatio] = 6;
      core_.target[CompressorCore::kCtlMode] = 1;
    }
    for (int k = 0; k < kSignalFrames; ++k)  // settle detectors and smoothing
      Frame();
  }

  void Frame()
  {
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

// The floor: one frame's transcendental calls.
class FloorRunner {
public:
  FloorRunner() : args_(kN)
  {
    Lcg rng;
    for (Args& a : args_) {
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
      a.pows[3] = 0.05 * rng.Next();  // output / 20
    }
  }

  // The 16 calls, all independent of one another.
  void Frame()
  {
    const Args& a = args_[k_];
    for (double x : a.exps)
      benchmark::DoNotOptimize(std::exp(x));
    for (double x : a.logs)
      benchmark::DoNotOptimize(std::log10(x));
    for (double x : a.pows)
      benchmark::DoNotOptimize(std::pow(10.0, x));
    k_ = (k_ + 1) & (kN - 1);
  }

  // The same 16 calls with the data dependencies they have inside
  // ProcessFrame, each link a single multiply-add that keeps the argument's
  // magnitude: the detector's exponentials (a, e, r) feed the four level
  // logarithms, those feed the two channel gains' powers, which feed the
  // level-match logarithm, which feeds the level-match gain's power. The
  // exponentials ca, cs, f, q and the output gain's power hang off nothing.
  // Frames are independent of one another, as they nearly are in the core
  // (its states are cheap recurrences).
  void ChainedFrame()
  {
    const Args& a = args_[k_];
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
    k_ = (k_ + 1) & (kN - 1);
  }

private:
  static constexpr int kN = 4096;
  struct Args {
    double exps[7];
    double logs[5];
    double pows[4];
  };
  std::vector<Args> args_;
  int k_ = 0;
};

void SetFrameCounters(benchmark::State& state, int64_t frames)
{
  state.SetItemsProcessed(frames);
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunCore(benchmark::State& state, Case which)
{
  DenormalGuard guard;
  CoreRunner runner(which);
  int64_t frames = 0;
  for (auto _ : state) {
    runner.Frame();
    ++frames;
  }
  SetFrameCounters(state, frames);
}

void BM_TranscendentalFloor(benchmark::State& state)
{
  DenormalGuard guard;
  FloorRunner runner;
  int64_t frames = 0;
  for (auto _ : state) {
    runner.Frame();
    ++frames;
  }
  SetFrameCounters(state, frames);
}

// The floor with ProcessFrame's data dependencies between the calls.
void BM_ChainedFloor(benchmark::State& state)
{
  DenormalGuard guard;
  FloorRunner runner;
  int64_t frames = 0;
  for (auto _ : state) {
    runner.ChainedFrame();
    ++frames;
  }
  SetFrameCounters(state, frames);
}

void BM_ProcessFrame_Defaults(benchmark::State& state) { RunCore(state, Case::kDefaults); }
void BM_ProcessFrame_GlueHeavy(benchmark::State& state) { RunCore(state, Case::kGlueHeavy); }
void BM_ProcessFrame_TargetChangeEvery64(benchmark::State& state)
{
  RunCore(state, Case::kTargetChanges);
}

// Paired batches; each iteration is one floor batch and one core batch, the
// iteration's time is the core batch's.
void RunPaired(benchmark::State& state, Case which)
{
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 1024;
  DenormalGuard guard;
  CoreRunner core(which);
  FloorRunner floor;
  FloorRunner chained;
  const auto ns = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count() / kBatch;
  };
  double bestCore = std::numeric_limits<double>::infinity();
  double bestFloor = std::numeric_limits<double>::infinity();
  double bestChained = std::numeric_limits<double>::infinity();
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      floor.Frame();
    const auto t1 = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      chained.ChainedFrame();
    const auto t2 = Clock::now();
    for (int i = 0; i < kBatch; ++i)
      core.Frame();
    const auto t3 = Clock::now();
    bestFloor = std::min(bestFloor, ns(t0, t1));
    bestChained = std::min(bestChained, ns(t1, t2));
    bestCore = std::min(bestCore, ns(t2, t3));
    state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
  }
  state.counters["core_ns"] = bestCore;
  state.counters["floor_ns"] = bestFloor;
  state.counters["chained_ns"] = bestChained;
  state.counters["ratio"] = bestCore / bestFloor;
  state.counters["ratio_chained"] = bestCore / bestChained;
  state.counters["x_realtime"] = 1e9 / (bestCore * kFs);
}

void BM_Paired_Defaults(benchmark::State& state) { RunPaired(state, Case::kDefaults); }
void BM_Paired_GlueHeavy(benchmark::State& state) { RunPaired(state, Case::kGlueHeavy); }
void BM_Paired_TargetChangeEvery64(benchmark::State& state)
{
  RunPaired(state, Case::kTargetChanges);
}

double Fastest(const std::vector<double>& v)
{
  return *std::min_element(v.begin(), v.end());
}

#define ORVANE_BENCH(fn) \
  BENCHMARK(fn)->Repetitions(5)->ComputeStatistics("min", Fastest)->DisplayAggregatesOnly(true)

ORVANE_BENCH(BM_TranscendentalFloor);
ORVANE_BENCH(BM_ChainedFloor);
ORVANE_BENCH(BM_ProcessFrame_Defaults);
ORVANE_BENCH(BM_ProcessFrame_GlueHeavy);
ORVANE_BENCH(BM_ProcessFrame_TargetChangeEvery64);
BENCHMARK(BM_Paired_Defaults)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_Paired_GlueHeavy)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_Paired_TargetChangeEvery64)->UseManualTime()->MinTime(2.0);

double NsPerUnit(benchmark::TimeUnit unit)
{
  switch (unit) {
    case benchmark::kSecond:
      return 1e9;
    case benchmark::kMillisecond:
      return 1e6;
    case benchmark::kMicrosecond:
      return 1e3;
    default:
      return 1.0;
  }
}

// Console output plus a closing summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override
  {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0)
        continue;
      const std::string name = run.run_name.function_name;
      if (name.rfind("BM_Paired_", 0) == 0) {
        Paired p;
        p.coreNs = run.counters.at("core_ns");
        p.floorNs = run.counters.at("floor_ns");
        p.chainedNs = run.counters.at("chained_ns");
        paired_[name.substr(10)] = p;
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
        // One iteration is one frame: CPU time per iteration in ns.
        separate_[name] = run.GetAdjustedCPUTime() * NsPerUnit(run.time_unit);
      }
    }
  }

  void Finalize() override
  {
    ConsoleReporter::Finalize();
    if (!separate_.empty()) {
      std::printf("\nSeparate runs, fastest of five repetitions (CPU time):\n");
      std::printf("  %-40s %10s %12s\n", "case", "ns/frame", "x real time");
      for (const auto& [name, ns] : separate_)
        std::printf("  %-40s %10.1f %12.0f\n", name.c_str(), ns, 1e9 / (ns * kFs));
    }
    if (!paired_.empty()) {
      std::printf("\nPaired batches (fastest batch of each), per stereo frame at 48 kHz:\n");
      std::printf("  %-22s %9s %12s %9s %15s %11s %16s\n", "case", "ns/frame", "x real time",
                  "floor ns", "ratio to floor", "chained ns", "ratio to chained");
      for (const auto& [name, p] : paired_)
        std::printf("  %-22s %9.1f %12.0f %9.1f %15.3f %11.1f %16.3f\n", name.c_str(), p.coreNs,
                    1e9 / (p.coreNs * kFs), p.floorNs, p.coreNs / p.floorNs, p.chainedNs,
                    p.coreNs / p.chainedNs);
    }
  }

private:
  struct Paired {
    double coreNs = 0;
    double floorNs = 0;
    double chainedNs = 0;
  };
  std::map<std::string, double> separate_;
  std::map<std::string, Paired> paired_;
};

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
