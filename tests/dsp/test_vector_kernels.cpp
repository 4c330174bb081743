// The four-lane kernels of the signal path against the scalar calls they stand for, bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/CommonLogarithms.h"
#include "dsp/Exponentials.h"
#include "dsp/SignalCalls.h"
#include "dsp/VectorKernels.h"

namespace {

using orvane::CommonLogarithms;
using orvane::Exponentials;
using orvane::PowerOfTen;
using orvane::PowersOfTen;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double Log10(double x) {
    return std::log10(x);
}

double Exp(double x) {
    return std::exp(x);
}

// Runs the values through a kernel in runs of every length up to 9 (whole vectors and tails) and
// returns how many results differ from the scalar call in any bit.
template <typename Kernel, typename Scalar>
int64_t Mismatches(Kernel kernel, Scalar scalar, const std::vector<double>& v, int64_t* scalarLanes = nullptr) {
    std::vector<double> out(v.size());
    int64_t lanes = 0;
    for (size_t i = 0, run = 1; i < v.size(); i += run, run = run % 9 + 1) {
        const size_t n = std::min(run, v.size() - i);
        lanes += kernel(v.data() + i, out.data() + i, static_cast<int>(n));
    }
    if (scalarLanes) *scalarLanes = lanes;
    int64_t bad = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double want = scalar(v[i]);
        if (std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(want)) {
            if (bad < 5) ADD_FAILURE() << std::hexfloat << v[i] << ": " << out[i] << " != " << want;
            ++bad;
        }
    }
    return bad;
}

// Long calls, in place, as the signal path makes them: the undecided lanes noted over several runs
// of vectors must be answered from their inputs and put back where they belong.
TEST(VectorKernels, LongCallsInPlaceMatchTheScalarCalls) {
    struct Case {
        const char* name;
        int (*kernel)(const double*, double*, int);
        double (*scalar)(double);
        double low, high;
    };
    const Case cases[] = {
        {"PowersOfTen", PowersOfTen, PowerOfTen, -3.0, 0.5},
        {"Exponentials", Exponentials, Exp, -40.0, 40.0},
        {"CommonLogarithms", CommonLogarithms, Log10, 1e-12, 1e6},
    };
    std::mt19937_64 rng(20261220);
    for (const Case& c : cases) {
        std::uniform_real_distribution<double> values(c.low, c.high);
        for (int count : {255, 256, 257, 1000, 1031}) {
            std::vector<double> v(count);
            for (double& x : v) x = values(rng);
            // Some whole vectors of the input whose results are known at once.
            for (int i = 40; i < 48; ++i) v[i] = c.kernel == CommonLogarithms ? 1.0 : 0.0;
            std::vector<double> inPlace = v;
            const int scalarLanes = c.kernel(inPlace.data(), inPlace.data(), count);
            if (orvane::VectorKernelsAvailable()) {
                EXPECT_GT(scalarLanes, 0) << c.name << " " << count;
            }
            int bad = 0;
            for (int i = 0; i < count; ++i)
                bad += std::bit_cast<uint64_t>(inPlace[i]) != std::bit_cast<uint64_t>(c.scalar(v[i]));
            EXPECT_EQ(bad, 0) << c.name << " " << count;
        }
    }
}

// The kernels must not fall back to the scalar calls unnoticed: where the processor can run them on
// glibc, they run.
TEST(VectorKernels, RunWhereTheProcessorHasAvx2AndFma) {
#if defined(__x86_64__) && defined(__GLIBC__)
    __builtin_cpu_init();
    EXPECT_EQ(orvane::VectorKernelsAvailable(), __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
#else
    EXPECT_FALSE(orvane::VectorKernelsAvailable());
#endif
}

TEST(PowersOfTen, TableIsTwoToTheIOver128) {
    const auto* table = orvane::exponentials_detail::Table();
    for (int i = 0; i < 128; ++i) {
        const long double exact = std::exp2(static_cast<long double>(i) / 128);
        const long double sum = static_cast<long double>(table[i].hi) + table[i].lo;
        EXPECT_EQ(table[i].hi, static_cast<double>(exact)) << i;
        EXPECT_LE(std::fabs(sum - exact), exact * 0x1p-62L) << i;
        EXPECT_LE(std::fabs(table[i].lo), std::ldexp(table[i].hi, -53)) << i;
    }
}

// The exponents the compressor takes: gains of -reduction/20 down to a few hundred dB of reduction,
// level-match corrections of +-12/20 and output gains.
TEST(PowersOfTen, RandomExponentsMatchTheScalarCall) {
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> gains(-3.0, 0.0), wide(-300.0, 300.0), match(-0.6, 0.6);
    std::vector<double> v;
    for (int i = 0; i < 2'000'000; ++i) v.push_back(gains(rng)), v.push_back(wide(rng)), v.push_back(match(rng));
    int64_t scalarLanes = 0;
    EXPECT_EQ(Mismatches(PowersOfTen, PowerOfTen, v, &scalarLanes), 0);
    // About one lane in twelve lies close enough to a midpoint to need the scalar call.
    if (orvane::VectorKernelsAvailable()) {
        EXPECT_LT(scalarLanes, static_cast<int64_t>(v.size()) / 8);
    }

    // Magnitudes across every binade, both signs; the smallest give powers at or next to 1.
    std::uniform_int_distribution<int> binade(-1074, 8);
    v.clear();
    for (int i = 0; i < 1'000'000; ++i) v.push_back(std::ldexp(match(rng), binade(rng)));
    EXPECT_EQ(Mismatches(PowersOfTen, PowerOfTen, v), 0);
}

TEST(PowersOfTen, EdgesMatchTheScalarCall) {
    std::vector<double> v = {0.0,    -0.0,    1.0,    -1.0,    2.0,       0.5,    -0.5,   300.0, -300.0,
                             300.5,  -300.5,  308.25, -323.5,  400.0,     -400.0, kInf,   -kInf, kNaN,
                             1e-300, -1e-300, 5e-324, -5e-324, 0x1p-1022, 1e-17,  -1e-17, 1e-16, -1e-16};
    // Exponents whose powers are exact or sit on table points: integers, halves, k log10(2) / 128.
    for (int k = -300; k <= 300; ++k) v.push_back(k), v.push_back(k + 0.5);
    // Whole vectors of gains that do not reduce.
    for (int k = 0; k < 24; ++k) v.push_back(k % 3 ? 0.0 : -0.0);
    for (int k = -4096; k <= 4096; ++k) {
        const double x = k * std::log10(2.0) / 128;
        v.push_back(x);
        v.push_back(std::nextafter(x, kInf));
        v.push_back(std::nextafter(x, -kInf));
    }
    EXPECT_EQ(Mismatches(PowersOfTen, PowerOfTen, v), 0);
}

// The arguments of the compressor's coefficients: -1 / (rate x time) and -2 pi f / rate, over every
// sample rate and time a host can set; and the whole range the kernel takes.
TEST(Exponentials, RandomArgumentsMatchTheScalarCall) {
    std::mt19937_64 rng(20261219);
    std::uniform_real_distribution<double> logRate(std::log(8000.0), std::log(768000.0)),
        logSeconds(std::log(1e-5), std::log(30.0)), wide(-690.0, 690.0), hz(1.0, 2000.0);
    std::vector<double> v;
    for (int i = 0; i < 1'500'000; ++i) {
        const double fs = std::exp(logRate(rng));
        v.push_back(-1.0 / (fs * std::exp(logSeconds(rng))));
        v.push_back(-6.283185307179586 * hz(rng) / fs);
        v.push_back(wide(rng));
    }
    int64_t scalarLanes = 0;
    EXPECT_EQ(Mismatches(Exponentials, Exp, v, &scalarLanes), 0);
    if (orvane::VectorKernelsAvailable()) {
        EXPECT_LT(scalarLanes, static_cast<int64_t>(v.size()) / 8);
    }
}

TEST(Exponentials, EdgesMatchTheScalarCall) {
    std::vector<double> v = {0.0,     -0.0,   1.0,     -1.0,  690.0,  -690.0, 690.8, -690.8, 700.0,
                             -700.0,  709.8,  -745.2,  800.0, -800.0, kInf,   -kInf, kNaN,   1e-300,
                             -1e-300, 5e-324, -5e-324, 1e-17, -1e-17, 1e-16,  -1e-16};
    for (int k = 0; k < 24; ++k) v.push_back(k % 3 ? 0.0 : -0.0);
    // Arguments on and beside the table's points k ln(2) / 128.
    for (int k = -4096; k <= 4096; ++k) {
        const double x = k * std::log(2.0) / 128;
        v.push_back(x), v.push_back(std::nextafter(x, kInf)), v.push_back(std::nextafter(x, -kInf));
    }
    EXPECT_EQ(Mismatches(Exponentials, Exp, v), 0);
}

TEST(CommonLogarithms, TableHoldsTheCentresAndTheirLogarithms) {
    const auto* table = orvane::common_logarithms_detail::Table();
    for (int e = 0; e < 256; ++e) {
        const auto& t = table[e];
        const double base = e < 128 ? 1.0 : 0.5;
        const double centre = (e == 0 || e == 255) ? 1.0 : base + (e % 128 + 0.5) * base / 128;
        EXPECT_EQ(t.invc, 1.0 / centre) << e;
        const long double exact = -std::log(static_cast<long double>(t.invc));
        EXPECT_LE(std::fabs(static_cast<long double>(t.logHi) + t.logLo - exact),
                  0x1p-62L * std::fabs(exact) + 0x1p-120L)
            << e;
    }
}

// The values the compressor takes: mean squares from 1e-30 up, peaks from 1e-15 up, and power ratios.
TEST(CommonLogarithms, RandomValuesMatchTheScalarCall) {
    std::mt19937_64 rng(20261218);
    std::uniform_real_distribution<double> decades(-30.0, 24.0), mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> binade(-1022, 1023);
    std::vector<double> v;
    for (int i = 0; i < 3'000'000; ++i) v.push_back(std::pow(10.0, decades(rng)));
    int64_t scalarLanes = 0;
    EXPECT_EQ(Mismatches(CommonLogarithms, Log10, v, &scalarLanes), 0);
    if (orvane::VectorKernelsAvailable()) {
        EXPECT_LT(scalarLanes, static_cast<int64_t>(v.size()) / 10);
    }

    // Every binade, and values just either side of 1 where the logarithm is tiny.
    v.clear();
    for (int i = 0; i < 1'000'000; ++i) v.push_back(std::ldexp(mantissa(rng), binade(rng)));
    std::uniform_real_distribution<double> nearOne(-0x1p-6, 0x1p-6);
    for (int i = 0; i < 1'000'000; ++i) v.push_back(1.0 + nearOne(rng));
    EXPECT_EQ(Mismatches(CommonLogarithms, Log10, v), 0);
}

TEST(CommonLogarithms, EdgesMatchTheScalarCall) {
    std::vector<double> v = {0.0,  -0.0,   1.0,       -1.0,  kInf,  -kInf,
                             kNaN, 5e-324, 0x1p-1022, 1e-30, 1e-15, 0x1.fffffffffffffp1023,
                             0.5,  2.0,    0.1,       10.0,  1e300};
    // Powers of two and ten, their neighbours, and the edges of the table's intervals.
    for (int k = -1022; k <= 1023; ++k) {
        const double x = std::ldexp(1.0, k);
        v.push_back(x), v.push_back(std::nextafter(x, 0.0)), v.push_back(std::nextafter(x, kInf));
    }
    for (int k = -307; k <= 308; ++k) {
        const double x = std::pow(10.0, k);
        v.push_back(x), v.push_back(std::nextafter(x, 0.0)), v.push_back(std::nextafter(x, kInf));
    }
    // Whole vectors of ratios of equal powers.
    v.insert(v.end(), 24, 1.0);
    for (int j = 0; j <= 256; ++j) {
        const double x = 0.5 + j / 256.0;
        v.push_back(x), v.push_back(std::nextafter(x, 0.0)), v.push_back(std::nextafter(x, kInf));
    }
    EXPECT_EQ(Mismatches(CommonLogarithms, Log10, v), 0);
}

}  // namespace
