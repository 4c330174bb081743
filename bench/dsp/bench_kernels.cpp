// The signal path's vector kernels against the scalar calls they stand for: cost per value, and a long
// sweep of random inputs that counts every result differing from the scalar call in any bit.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "dsp/PowersOfTen.h"
#include "dsp/SignalCalls.h"
#include "dsp/VectorKernels.h"

namespace {

constexpr int kValues = 1024;

// Gain exponents as the compressor makes them: -reduction/20 for up to 30 dB of reduction.
std::vector<double> GainExponents(uint64_t seed, size_t n) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> exponent(-1.5, 0.0);
    std::vector<double> v(n);
    for (double& x : v) x = exponent(rng);
    return v;
}

void PowersOfTenKernel(benchmark::State& state) {
    const std::vector<double> v = GainExponents(1, kValues);
    std::vector<double> out(kValues);
    int64_t scalarLanes = 0;
    for (auto _ : state) {
        scalarLanes += orvane::PowersOfTen(v.data(), out.data(), kValues);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_value"] = benchmark::Counter(static_cast<double>(state.iterations()) * kValues,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["scalar_lanes"] =
        static_cast<double>(scalarLanes) / (static_cast<double>(state.iterations()) * kValues);
}

void PowersOfTenScalar(benchmark::State& state) {
    const std::vector<double> v = GainExponents(1, kValues);
    std::vector<double> out(kValues);
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) out[i] = orvane::PowerOfTen(v[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_value"] = benchmark::Counter(static_cast<double>(state.iterations()) * kValues,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 10^8 exponents: gains, level-match corrections and the whole range the kernel takes.
void PowersOfTenSweep(benchmark::State& state) {
    for (auto _ : state) {
        std::mt19937_64 rng(20261217);
        std::uniform_real_distribution<double> gains(-3.0, 0.0), wide(-300.0, 300.0), match(-0.6, 0.6);
        constexpr int kChunk = 4096;
        std::vector<double> v(kChunk), out(kChunk);
        int64_t mismatches = 0, scalarLanes = 0, total = 0;
        for (int chunk = 0; chunk < 100'000'000 / kChunk + 1; ++chunk) {
            for (int i = 0; i < kChunk; ++i) v[i] = (i % 3 == 0) ? gains(rng) : (i % 3 == 1) ? wide(rng) : match(rng);
            scalarLanes += orvane::PowersOfTen(v.data(), out.data(), kChunk);
            for (int i = 0; i < kChunk; ++i)
                mismatches += std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(orvane::PowerOfTen(v[i]));
            total += kChunk;
        }
        state.counters["values"] = static_cast<double>(total);
        state.counters["mismatches"] = static_cast<double>(mismatches);
        state.counters["scalar_lanes"] = static_cast<double>(scalarLanes) / static_cast<double>(total);
    }
}

}  // namespace

BENCHMARK(PowersOfTenKernel);
BENCHMARK(PowersOfTenScalar);
BENCHMARK(PowersOfTenSweep)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
