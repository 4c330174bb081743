#pragma once
// The constants and tables of the exponential and logarithm kernels, derived at compile time in
// double-double arithmetic (dsp/DoubleDouble.h) from series with known remainders.

#include <cstdint>

#include "dsp/DoubleDouble.h"

namespace orvane::kernel_tables {

using double_double::DD;

// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer, which then sits in the low
// bits of the sum.
constexpr double kRoundingShift = 0x1.8p52;

// e^x: x = k ln2/128 + t. hi keeps 35 bits so that k hi is exact for |k| < 2^18.
constexpr double kExpScale = 128.0 / double_double::kLn2.hi;
constexpr DD kLn2Over128 = double_double::ShortHigh(double_double::Divide(double_double::kLn2, DD{128.0, 0.0}), 35);

// 10^v: v = k log10(2)/128 + s, e^(s ln 10) the rest.
constexpr DD kLog10Of2 = double_double::Divide(double_double::kLn2, double_double::kLn10);
constexpr double kTenScale = 128.0 / kLog10Of2.hi;
constexpr DD kLog10Of2Over128 = double_double::ShortHigh(double_double::Divide(kLog10Of2, DD{128.0, 0.0}), 35);
constexpr double kLn10 = double_double::kLn10.hi;

// 2^(i/128) = entry[2 i] + entry[2 i + 1], |lo| <= ulp(hi) / 2; an entry's two values side by side, so
// that four lanes load them with four loads.
struct PowerTable {
    alignas(16) double entry[2 * 128];
};

constexpr PowerTable MakePowerTable() {
    PowerTable t{};
    const DD step = double_double::Divide(double_double::kLn2, DD{128.0, 0.0});
    for (int i = 0; i < 128; ++i) {
        const DD p = double_double::Exp(double_double::Multiply(step, DD{static_cast<double>(i), 0.0}));
        t.entry[2 * i] = p.hi;
        t.entry[2 * i + 1] = p.lo;
    }
    return t;
}

inline constexpr PowerTable kPowerTable = MakePowerTable();

// log10(2) = hi + lo, hi of 40 bits so that y hi is exact for every binary exponent y (a multiple of
// 2^-41); 1/ln 10 = hi + lo, hi of 27 bits so that its product with a 26-bit value is exact.
constexpr DD kLog10Of2Split = double_double::ShortHigh(kLog10Of2, 40);
constexpr double kLog10Of2Quantum = 0x1p-41;
constexpr DD kInvLn10 = double_double::ShortHigh(double_double::Divide(DD{1.0, 0.0}, double_double::kLn10), 27);

// log10(1 + r) = r / ln 10 + r^2 (c[0] + c[1] r + ... + c[5] r^5) for |r| <= kLogSeriesReach, within
// 2^-56 of log10(1 + r) relative. From the Taylor series to r^8 (whose remainder is below 2^-59 relative)
// with r^6 in the bracket economised: r^6 = R^6 (T6(r/R) + 48 (r/R)^4 - 18 (r/R)^2 + 1) / 32 with the
// Chebyshev polynomial T6 (|T6| <= 1 on the interval) left out, which moves the bracket by at most
// R^6 / (8 ln 10 32) and the result by r times that.
constexpr double kLogSeriesReach = 0x1p-7;

struct LogSeries {
    double c[6];
};

constexpr LogSeries MakeLogSeries() {
    // Taylor: c[k] = (-1)^(k+1) / ((k + 2) ln 10), for k = 0..6.
    DD taylor[7]{};
    for (int k = 0; k < 7; ++k) {
        const DD term =
            double_double::Divide(DD{1.0, 0.0}, double_double::Multiply(double_double::kLn10, DD{k + 2.0, 0.0}));
        taylor[k] = k % 2 ? term : double_double::Negated(term);
    }
    const double r2 = kLogSeriesReach * kLogSeriesReach;
    const DD last = taylor[6];
    taylor[4] = double_double::Add(taylor[4], double_double::Multiply(last, DD{1.5 * r2, 0.0}));
    taylor[2] = double_double::Add(taylor[2], double_double::Multiply(last, DD{-0.5625 * r2 * r2, 0.0}));
    taylor[0] = double_double::Add(taylor[0], double_double::Multiply(last, DD{r2 * r2 * r2 / 32, 0.0}));
    LogSeries series{};
    for (int k = 0; k < 6; ++k) series.c[k] = taylor[k].hi;
    return series;
}

inline constexpr LogSeries kLogSeries = MakeLogSeries();

// log10(x): x = 2^y m, m in [1, 2), or in [0.5, 1) with y one higher when x < 1, so that y log10(2) and
// log10(m) never have opposite signs. Entry j < 128 covers m in [0.5 + j/256, 0.5 + (j+1)/256), entry
// 128 + j covers [1 + j/128, 1 + (j+1)/128): the entry is bits 45 to 52 of m. With c the interval's centre (1 for the
// two intervals beside 1) and invc 1/c rounded to 9 significant bits, m invc - 1 = (m - c) invc + (c invc - 1) where
// both products are exact: m - c has at most 44 significant bits, c 9. Both terms are multiples of 2^-61
// and |c invc - 1| <= 2^-9, so their sum rounds only where it exceeds 2^-8, and there the first term is
// the larger (which lets the kernel take the sum's error with three operations).
// -log10(invc) = logHi + logLo with logHi a multiple of 2^-41, so that y log10(2)'s high part plus logHi
// is exact. An entry's four values fill one aligned row, so that four lanes load them with four loads.
// kLogRowBits picks the entry's row, 32 bytes, straight from m's bits.
constexpr int kLogRowShift = 45 - 5;
constexpr uint64_t kLogRowBits = uint64_t{255} << 5;
struct LogTable {
    alignas(32) double row[4 * 256];
};

constexpr double RoundedToBits(double a, double quantum) {
    return ((a / quantum + kRoundingShift) - kRoundingShift) * quantum;
}
static_assert(RoundedToBits(kLog10Of2Split.hi, kLog10Of2Quantum) == kLog10Of2Split.hi);

constexpr LogTable MakeLogTable() {
    LogTable t{};
    for (int e = 0; e < 256; ++e) {
        const bool upper = e >= 128;
        const double base = upper ? 1.0 : 0.5;
        const double width = base / 128;
        const bool besideOne = e == 127 || e == 128;
        const double c = besideOne ? 1.0 : base + (e % 128) * width + width / 2;
        // 1/c lies in (0.5, 1] for the upper binade and in (1, 2) for the lower: 9 significant bits.
        const double invc = besideOne ? 1.0 : RoundedToBits(1.0 / c, upper ? 0x1p-9 : 0x1p-8);
        const DD log = double_double::Negated(double_double::Divide(double_double::Log(invc), double_double::kLn10));
        const double hi = RoundedToBits(log.hi, kLog10Of2Quantum);
        t.row[4 * e] = c;
        t.row[4 * e + 1] = invc;
        t.row[4 * e + 2] = hi;
        t.row[4 * e + 3] = (log.hi - hi) + log.lo;
    }
    return t;
}

inline constexpr LogTable kLogTable = MakeLogTable();

constexpr bool OffsetsWithinBound() {
    for (int e = 0; e < 256; ++e) {
        const double offset = kLogTable.row[4 * e] * kLogTable.row[4 * e + 1] - 1.0;
        if (offset > 0x1p-9 || offset < -0x1p-9) return false;
    }
    return true;
}
static_assert(OffsetsWithinBound());

// Every entry's r = m invc - 1 within the series' reach.
constexpr bool WithinSeriesReach() {
    for (int e = 0; e < 256; ++e) {
        const bool upper = e >= 128;
        const double width = (upper ? 1.0 : 0.5) / 128;
        const double low = (upper ? 1.0 : 0.5) + (e % 128) * width;
        const double invc = kLogTable.row[4 * e + 1];
        const double r[2] = {low * invc - 1.0, (low + width) * invc - 1.0};
        for (double v : r)
            if (v > kLogSeriesReach || v < -kLogSeriesReach) return false;
    }
    return true;
}
static_assert(WithinSeriesReach());

}  // namespace orvane::kernel_tables
