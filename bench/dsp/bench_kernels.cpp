// The signal path's four-lane kernels against the scalar calls they stand for: cost per value, and a
// long sweep of random inputs that counts every result differing from the scalar call in any bit.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "dsp/CommonLogarithms.h"
#include "dsp/Exponentials.h"
#include "dsp/SignalCalls.h"

namespace {

constexpr int kValues = 1024;

using Kernel = int (*)(const double*, double*, int);
using Scalar = double (*)(double);
using Source = std::function<double(std::mt19937_64&)>;

double Log10(double x) {
    return std::log10(x);
}

double Exp(double x) {
    return std::exp(x);
}

// Gain exponents as the compressor makes them: -reduction/20 for up to 30 dB of reduction.
double GainExponent(std::mt19937_64& rng) {
    return std::uniform_real_distribution<double>(-1.5, 0.0)(rng);
}

// Detector values as the compressor takes their logarithms: mean squares and peaks, 1e-12 to 1.
double DetectorValue(std::mt19937_64& rng) {
    return std::pow(10.0, std::uniform_real_distribution<double>(-12.0, 0.0)(rng));
}

// Coefficient exponents while a time control moves: -1 / (48 kHz x 1 to 1000 ms).
double TimeExponent(std::mt19937_64& rng) {
    return -1.0 / (48000.0 * std::uniform_real_distribution<double>(0.001, 1.0)(rng));
}

// The sweeps: the compressor's values and the whole range each kernel takes.
double AnyExponent(std::mt19937_64& rng) {
    switch (rng() % 3) {
        case 0:
            return std::uniform_real_distribution<double>(-3.0, 0.0)(rng);
        case 1:
            return std::uniform_real_distribution<double>(-300.0, 300.0)(rng);
        default:
            return std::uniform_real_distribution<double>(-0.6, 0.6)(rng);
    }
}

double AnyExpArgument(std::mt19937_64& rng) {
    if (rng() % 2) return std::uniform_real_distribution<double>(-690.0, 690.0)(rng);
    const double fs = std::uniform_real_distribution<double>(8000.0, 768000.0)(rng);
    return -1.0 / (fs * std::uniform_real_distribution<double>(1e-5, 30.0)(rng));
}

double AnyPositive(std::mt19937_64& rng) {
    if (rng() % 2) return std::pow(10.0, std::uniform_real_distribution<double>(-30.0, 24.0)(rng));
    return std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(rng),
                      std::uniform_int_distribution<int>(-1022, 1023)(rng));
}

void KernelCost(benchmark::State& state, Kernel kernel, Source source) {
    std::mt19937_64 rng(1);
    std::vector<double> v(kValues), out(kValues);
    for (double& x : v) x = source(rng);
    int64_t scalarLanes = 0;
    for (auto _ : state) {
        scalarLanes += kernel(v.data(), out.data(), kValues);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double values = static_cast<double>(state.iterations()) * kValues;
    state.counters["ns_per_value"] =
        benchmark::Counter(values, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["scalar_lanes"] = static_cast<double>(scalarLanes) / values;
}

void ScalarCost(benchmark::State& state, Scalar scalar, Source source) {
    std::mt19937_64 rng(1);
    std::vector<double> v(kValues), out(kValues);
    for (double& x : v) x = source(rng);
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) out[i] = scalar(v[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_value"] = benchmark::Counter(static_cast<double>(state.iterations()) * kValues,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Sweep(benchmark::State& state, Kernel kernel, Scalar scalar, Source source) {
    constexpr int kChunk = 4096;
    constexpr int64_t kTotal = 100'000'000;
    for (auto _ : state) {
        std::mt19937_64 rng(20261217);
        std::vector<double> v(kChunk), out(kChunk);
        int64_t mismatches = 0, scalarLanes = 0, total = 0;
        while (total < kTotal) {
            for (double& x : v) x = source(rng);
            scalarLanes += kernel(v.data(), out.data(), kChunk);
            for (int i = 0; i < kChunk; ++i)
                mismatches += std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(scalar(v[i]));
            total += kChunk;
        }
        state.counters["values"] = static_cast<double>(total);
        state.counters["mismatches"] = static_cast<double>(mismatches);
        state.counters["scalar_lanes"] = static_cast<double>(scalarLanes) / static_cast<double>(total);
    }
}

}  // namespace

BENCHMARK_CAPTURE(KernelCost, PowersOfTen, orvane::PowersOfTen, GainExponent);
BENCHMARK_CAPTURE(ScalarCost, PowerOfTen, orvane::PowerOfTen, GainExponent);
BENCHMARK_CAPTURE(KernelCost, CommonLogarithms, orvane::CommonLogarithms, DetectorValue);
BENCHMARK_CAPTURE(ScalarCost, Log10, Log10, DetectorValue);
BENCHMARK_CAPTURE(KernelCost, Exponentials, orvane::Exponentials, TimeExponent);
BENCHMARK_CAPTURE(ScalarCost, Exp, Exp, TimeExponent);
BENCHMARK_CAPTURE(Sweep, PowersOfTen, orvane::PowersOfTen, orvane::PowerOfTen, AnyExponent)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Sweep, Exponentials, orvane::Exponentials, Exp, AnyExpArgument)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Sweep, CommonLogarithms, orvane::CommonLogarithms, Log10, AnyPositive)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
