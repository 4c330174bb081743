// The kernels' runs against their scalar forms, bit for bit: four lanes at a time where the processor
// has AVX2, one at a time elsewhere, in runs of every length and in place.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "dsp/CommonLogarithms.h"
#include "dsp/ExponentialKernel.h"
#include "dsp/Exponentials.h"
#include "dsp/LogarithmKernel.h"
#include "dsp/VectorKernels.h"
#include "kernel_samples.h"

namespace {

using orvane_test::EKernel;

struct Case {
    const char* name;
    EKernel kernel;
    void (*run)(const double*, double*, int);
    double (*scalar)(double);
};

const Case kCases[] = {
    {"PowersOfTen", EKernel::PowerOfTen, orvane::PowersOfTen, orvane::PowerOfTen},
    {"Exponentials", EKernel::Exponential, orvane::Exponentials, orvane::Exponential},
    {"CommonLogarithms", EKernel::CommonLogarithm, orvane::CommonLogarithms, orvane::CommonLogarithm},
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

// The kernels' ordinary forms skip work that changes nothing where they apply: the same bits as the
// general forms over their whole domains, ends included.
TEST(VectorKernels, OrdinaryFormsGiveTheGeneralFormsBits) {
    namespace k = orvane::kernels;
    const struct {
        const char* name;
        EKernel kernel;
        double low, high;
        double (*ordinary)(double);
        double (*general)(double);
    } forms[] = {
        {"PowerOfTen", EKernel::PowerOfTen, -k::kOrdinaryPowerOfTenBound, k::kOrdinaryPowerOfTenBound,
         k::PowerOfTen<double, true>, k::PowerOfTen<double>},
        {"Exponential", EKernel::Exponential, -k::kOrdinaryExpBound, k::kOrdinaryExpBound, k::Exp<double, true>,
         k::Exp<double>},
        {"CommonLogarithm", EKernel::CommonLogarithm, 0x1p-1022, 0x1.fffffffffffffp1023,
         k::CommonLogarithm<double, true>, k::CommonLogarithm<double>},
    };
    for (const auto& f : forms) {
        std::vector<double> v = orvane_test::RandomInputs(f.kernel, 300'000, 20261218);
        const std::vector<double> edges = orvane_test::EdgeInputs(f.kernel);
        v.insert(v.end(), edges.begin(), edges.end());
        v.insert(v.end(), {f.low, f.high, std::nextafter(f.low, 0.0), std::nextafter(f.high, 0.0)});
        int bad = 0;
        for (double x : v) {
            if (!(x >= f.low && x <= f.high)) continue;
            const double got = f.ordinary(x), want = f.general(x);
            if (std::bit_cast<uint64_t>(got) != std::bit_cast<uint64_t>(want) && bad++ < 5)
                ADD_FAILURE() << f.name << " " << std::hexfloat << x << ": " << got << " != " << want;
        }
        EXPECT_EQ(bad, 0) << f.name;
    }
}

// Floored levels: the run against the scalar formula, over values below the floor, below the bound,
// special values and ordinary ones, in runs of every length up to 9 and in place; with a bound of 0
// every value's level is taken.
TEST(VectorKernels, FlooredLevelsGiveTheScalarFormulasBits) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<double> v = orvane_test::RandomInputs(EKernel::CommonLogarithm, 200'000, 20261219);
    const std::vector<double> edges = orvane_test::EdgeInputs(EKernel::CommonLogarithm);
    v.insert(v.end(), edges.begin(), edges.end());
    for (double x : {0.0, -0.0, -1.0, 1e-31, 1e-30, 1e-16, 1e-15, 0.01, 1.0, kInf, -kInf, std::nan("")})
        for (int k = 0; k < 5; ++k) v.insert(v.begin() + (k * 7919 + static_cast<int>(v.size()) / 3) % v.size(), x);
    const struct {
        double floor, skipBelow, scale;
    } settings[] = {{1e-30, 0.0, 10.0}, {1e-15, 0.0, 20.0}, {1e-30, 1e-6, 10.0}, {1e-15, 0.05, 20.0}};
    for (const auto& s : settings) {
        std::vector<double> out = v;
        for (size_t i = 0, run = 1; i < v.size(); i += run, run = run % 9 + 1)
            orvane::FlooredLevels(out.data() + i, s.floor, s.skipBelow, s.scale, out.data() + i,
                                  static_cast<int>(std::min(run, v.size() - i)));
        int bad = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const double want = orvane::kernels::FlooredLevel(v[i], s.floor, s.skipBelow, s.scale);
            if (std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(want) && bad++ < 5)
                ADD_FAILURE() << std::hexfloat << v[i] << ": " << out[i] << " != " << want;
        }
        EXPECT_EQ(bad, 0) << s.floor << " " << s.skipBelow;
    }
    // Below the bound: -inf; at the floor and below it: the floor's level.
    EXPECT_EQ(orvane::kernels::FlooredLevel(0.5e-6, 1e-30, 1e-6, 10.0), -kInf);
    EXPECT_EQ(orvane::kernels::FlooredLevel(0.0, 1e-30, 0.0, 10.0), 10.0 * orvane::CommonLogarithm(1e-30));
    EXPECT_EQ(orvane::kernels::FlooredLevel(100.0, 1e-30, 1e-6, 10.0), 20.0);
}

// Inputs made from random bits with the basic operations alone, which every platform rounds alike, over
// each kernel's whole range; the results' hash is recorded, so every platform and path must give the
// same bits (the aarch64 and Windows builds run this test too).
uint64_t HashOfResults(const Case& c, double low, double high) {
    uint64_t state = 0x9e3779b97f4a7c15ull, hash = 0xcbf29ce484222325ull;
    std::vector<double> v(300'000);
    for (double& x : v) {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = (state ^ (state >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        const double u = static_cast<double>(z >> 11) * 0x1p-53;
        x = low + (high - low) * u;
        // Every binade: the product by a power of two is exact.
        if (z & 1) x *= std::bit_cast<double>(static_cast<uint64_t>(1023 - static_cast<int>(z >> 1 & 511)) << 52);
    }
    c.run(v.data(), v.data(), static_cast<int>(v.size()));
    for (double r : v) {
        hash ^= std::bit_cast<uint64_t>(r);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

TEST(VectorKernels, ResultsAreTheRecordedBits) {
    const struct {
        const Case& c;
        double low, high;
        uint64_t recorded;
    } runs[] = {
        {kCases[0], -330.0, 310.0, 0xdc50edd24a01ffa7ull},
        {kCases[1], -746.0, 710.0, 0x046ba7cfc3f7a4c6ull},
        {kCases[2], 0.0, 1e300, 0x3473899763cde5e9ull},
    };
    for (const auto& run : runs) EXPECT_EQ(HashOfResults(run.c, run.low, run.high), run.recorded) << run.c.name;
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
