// The signal path's kernels: cost per value of the runs (four lanes at a time where the processor has
// AVX2), of the scalar kernels and of the C library's functions; and long sweeps against MPFR's
// correctly rounded results, reporting the worst error in ulps and how many results are not the
// correctly rounded one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/CommonLogarithms.h"
#include "dsp/Exponentials.h"
#include "kernel_accuracy.h"
#include "kernel_samples.h"

namespace {

using orvane_test::EKernel;

constexpr int kValues = 1024;

double LibraryPowerOfTen(double v) {
    return std::pow(10.0, v);
}
double LibraryExp(double x) {
    return std::exp(x);
}
double LibraryLog10(double x) {
    return std::log10(x);
}

// Inputs as the compressor makes them (the first third of RandomInputs).
std::vector<double> CoreInputs(EKernel kernel) {
    std::vector<double> all = orvane_test::RandomInputs(kernel, 3 * kValues, 20261222), v;
    for (int i = 0; i < 3 * kValues; i += 3) v.push_back(all[i]);
    return v;
}

void RunCost(benchmark::State& state, void (*run)(const double*, double*, int), EKernel kernel) {
    const std::vector<double> in = CoreInputs(kernel);
    std::vector<double> out(in.size());
    for (auto _ : state) {
        run(in.data(), out.data(), kValues);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void ScalarCost(benchmark::State& state, double (*scalar)(double), EKernel kernel) {
    const std::vector<double> in = CoreInputs(kernel);
    std::vector<double> out(in.size());
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) out[i] = scalar(in[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// state.range(0) random inputs per iteration over the core's ranges and the whole range (see
// RandomInputs), through the runs; counters: the worst error in ulps of the exact value, and the
// results that are not the correctly rounded double.
void Sweep(benchmark::State& state, void (*run)(const double*, double*, int), EKernel kernel) {
    const int n = static_cast<int>(state.range(0));
    orvane_test::CorrectlyRounded rounded;
    orvane_test::UlpError error;
    double worst = 0;
    int64_t notRounded = 0, values = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        const std::vector<double> in = orvane_test::RandomInputs(kernel, n, seed++);
        std::vector<double> out(in.size());
        run(in.data(), out.data(), n);
        for (int i = 0; i < n; ++i) {
            const double e = error(kernel, in[i], out[i]);
            if (e == e) worst = std::max(worst, e);
            notRounded += orvane_test::UlpsApart(out[i], rounded(kernel, in[i])) != 0;
        }
        values += n;
    }
    state.counters["worst_ulps"] = worst;
    state.counters["not_correctly_rounded"] = static_cast<double>(notRounded);
    state.counters["values"] = static_cast<double>(values);
}

}  // namespace

BENCHMARK_CAPTURE(RunCost, PowersOfTen, orvane::PowersOfTen, EKernel::PowerOfTen);
BENCHMARK_CAPTURE(ScalarCost, PowerOfTen, orvane::PowerOfTen, EKernel::PowerOfTen);
BENCHMARK_CAPTURE(ScalarCost, LibraryPow, LibraryPowerOfTen, EKernel::PowerOfTen);
BENCHMARK_CAPTURE(RunCost, Exponentials, orvane::Exponentials, EKernel::Exponential);
BENCHMARK_CAPTURE(ScalarCost, Exponential, orvane::Exponential, EKernel::Exponential);
BENCHMARK_CAPTURE(ScalarCost, LibraryExp, LibraryExp, EKernel::Exponential);
BENCHMARK_CAPTURE(RunCost, CommonLogarithms, orvane::CommonLogarithms, EKernel::CommonLogarithm);
BENCHMARK_CAPTURE(ScalarCost, CommonLogarithm, orvane::CommonLogarithm, EKernel::CommonLogarithm);
BENCHMARK_CAPTURE(ScalarCost, LibraryLog10, LibraryLog10, EKernel::CommonLogarithm);
BENCHMARK_CAPTURE(Sweep, PowersOfTen, orvane::PowersOfTen, EKernel::PowerOfTen)
    ->Arg(1 << 20)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sweep, Exponentials, orvane::Exponentials, EKernel::Exponential)
    ->Arg(1 << 20)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Sweep, CommonLogarithms, orvane::CommonLogarithms, EKernel::CommonLogarithm)
    ->Arg(1 << 20)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
