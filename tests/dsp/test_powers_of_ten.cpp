// PowersOfTen: the four-lane kernel against the scalar call, bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/PowersOfTen.h"
#include "dsp/SignalCalls.h"

namespace {

using orvane::PowerOfTen;
using orvane::PowersOfTen;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs the exponents through the kernel in runs of every length up to 9 (whole vectors and tails) and
// returns how many results differ from the scalar call in any bit.
int64_t Mismatches(const std::vector<double>& v, int64_t* scalarLanes = nullptr) {
    std::vector<double> out(v.size());
    int64_t lanes = 0;
    for (size_t i = 0, run = 1; i < v.size(); i += run, run = run % 9 + 1) {
        const size_t n = std::min(run, v.size() - i);
        lanes += PowersOfTen(v.data() + i, out.data() + i, static_cast<int>(n));
    }
    if (scalarLanes) *scalarLanes = lanes;
    int64_t bad = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double want = PowerOfTen(v[i]);
        if (std::bit_cast<uint64_t>(out[i]) != std::bit_cast<uint64_t>(want)) {
            if (bad < 5) ADD_FAILURE() << std::hexfloat << "10^" << v[i] << ": " << out[i] << " != " << want;
            ++bad;
        }
    }
    return bad;
}

TEST(PowersOfTen, TableIsTwoToTheIOver128) {
    const auto* table = orvane::powers_of_ten_detail::Table();
    for (int i = 0; i < 128; ++i) {
        const long double exact = std::exp2(static_cast<long double>(i) / 128);
        const long double sum = static_cast<long double>(table[i].hi) + table[i].lo;
        EXPECT_EQ(table[i].hi, static_cast<double>(exact)) << i;
        EXPECT_LE(std::fabs(sum - exact), exact * 0x1p-62L) << i;
        EXPECT_LE(std::fabs(table[i].lo), std::ldexp(table[i].hi, -53)) << i;
    }
}

// The exponents the compressor takes: gains of -linked/20 dB down to a few hundred dB of reduction,
// level-match corrections of +-12/20 and output gains.
TEST(PowersOfTen, RandomExponentsMatchTheScalarCall) {
    std::mt19937_64 rng(20261217);
    std::uniform_real_distribution<double> gains(-3.0, 0.0), wide(-300.0, 300.0), match(-0.6, 0.6);
    std::vector<double> v;
    for (int i = 0; i < 2'000'000; ++i) v.push_back(gains(rng)), v.push_back(wide(rng)), v.push_back(match(rng));
    int64_t scalarLanes = 0;
    EXPECT_EQ(Mismatches(v, &scalarLanes), 0);
    // About one lane in twelve lies close enough to a midpoint to need the scalar call.
    if (orvane::PowersOfTenVectorised()) {
        EXPECT_LT(scalarLanes, static_cast<int64_t>(v.size()) / 8);
    }

    // Magnitudes across every binade, both signs; the smallest give powers at or next to 1.
    std::uniform_int_distribution<int> binade(-1074, 8);
    v.clear();
    for (int i = 0; i < 1'000'000; ++i) v.push_back(std::ldexp(match(rng), binade(rng)));
    EXPECT_EQ(Mismatches(v), 0);
}

TEST(PowersOfTen, EdgesMatchTheScalarCall) {
    std::vector<double> v = {0.0,    -0.0,    1.0,    -1.0,    2.0,       0.5,    -0.5,   300.0, -300.0,
                             300.5,  -300.5,  308.25, -323.5,  400.0,     -400.0, kInf,   -kInf, kNaN,
                             1e-300, -1e-300, 5e-324, -5e-324, 0x1p-1022, 1e-17,  -1e-17, 1e-16, -1e-16};
    // Exponents whose powers are exact or sit on table points: integers, halves, k log10(2) / 128.
    for (int k = -300; k <= 300; ++k) v.push_back(k), v.push_back(k + 0.5);
    for (int k = -4096; k <= 4096; ++k) {
        const double x = k * std::log10(2.0) / 128;
        v.push_back(x);
        v.push_back(std::nextafter(x, kInf));
        v.push_back(std::nextafter(x, -kInf));
    }
    EXPECT_EQ(Mismatches(v), 0);
}

}  // namespace
