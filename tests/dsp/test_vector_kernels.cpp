// The kernels' runs against their scalar forms, bit for bit: four lanes at a time where the processor
// has AVX2, one at a time elsewhere, in runs of every length and in place.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "dsp/CommonLogarithms.h"
#include "dsp/Exponentials.h"
#include "dsp/VectorKernels.h"
#include "kernel_samples.h"

namespace {

using orvane_test::Kernel;

struct Case {
    const char* name;
    Kernel kernel;
    void (*run)(const double*, double*, int);
    double (*scalar)(double);
};

const Case kCases[] = {
    {"PowersOfTen", Kernel::kPowerOfTen, orvane::PowersOfTen, orvane::PowerOfTen},
    {"Exponentials", Kernel::kExponential, orvane::Exponentials, orvane::Exponential},
    {"CommonLogarithms", Kernel::kCommonLogarithm, orvane::CommonLogarithms, orvane::CommonLogarithm},
};

// Runs the values through a kernel in place, in runs of every length up to 9 (whole vectors and
// tails), and returns how many results differ from the scalar form in any bit.
int64_t Mismatches(const Case& c, const std::vector<double>& v) {
    std::vector<double> out = v;
    for (size_t i = 0, run = 1; i < v.size(); i += run, run = run % 9 + 1)
        c.run(out.data() + i, out.data() + i, static_cast<int>(std::min(run, v.size() - i)));
    int64_t bad = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double want = c.scalar(v[i]);
        if (std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(want)) {
            if (bad < 5) ADD_FAILURE() << c.name << " " << std::hexfloat << v[i] << ": " << out[i] << " != " << want;
            ++bad;
        }
    }
    return bad;
}

TEST(VectorKernels, RunsGiveTheScalarKernelsBits) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Mismatches(c, orvane_test::RandomInputs(c.kernel, 600'000, 20261217)), 0) << c.name;
        EXPECT_EQ(Mismatches(c, orvane_test::EdgeInputs(c.kernel)), 0) << c.name;
    }
}

// The four-lane runs must not be left out unnoticed: where the processor has AVX2, they run.
TEST(VectorKernels, RunWhereTheProcessorHasAvx2) {
#if defined(__x86_64__)
    __builtin_cpu_init();
    EXPECT_EQ(orvane::VectorKernelsAvailable(), __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(orvane::VectorKernelsAvailable());
#endif
}

}  // namespace
