#pragma once
// The constants and tables of the exponential and logarithm kernels, derived at compile time in
// double-double arithmetic (dsp/DoubleDouble.h) from series with known remainders.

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

// log10(x): x = 2^y m, m in [1, 2), or in [0.5, 1) with y one higher when x < 1, so that y log10(2) and
// log10(m) never have opposite signs. Entry j < 128 covers m in [1 + j/128, 1 + (j+1)/128), entry
// 128 + j covers [0.5 + j/256, 0.5 + (j+1)/256). With c the interval's centre (1 for the two intervals
// beside 1) and invc 1/c rounded to 9 significant bits, m invc - 1 = (m - c) invc + (c invc - 1) where
// both products are exact: m - c has at most 45 significant bits, c 9.
// An entry's first four values (centre, invc, offset c invc - 1, logHi; -ln(invc) = logHi + logLo) fill
// one aligned row, so that four lanes load them with four loads.
struct LogTable {
    alignas(32) double row[4 * 256];
    double logLo[256];
};

constexpr double RoundedToBits(double a, double quantum) {
    return ((a / quantum + kRoundingShift) - kRoundingShift) * quantum;
}

constexpr LogTable MakeLogTable() {
    LogTable t{};
    for (int e = 0; e < 256; ++e) {
        const bool upper = e < 128;
        const double base = upper ? 1.0 : 0.5;
        const double width = base / 128;
        const bool besideOne = e == 0 || e == 255;
        const double c = besideOne ? 1.0 : base + (e % 128) * width + width / 2;
        // 1/c lies in (0.5, 1] for the upper binade and in (1, 2) for the lower: 9 significant bits.
        const double invc = besideOne ? 1.0 : RoundedToBits(1.0 / c, upper ? 0x1p-9 : 0x1p-8);
        const DD log = double_double::Negated(double_double::Log(invc));
        t.row[4 * e] = c;
        t.row[4 * e + 1] = invc;
        t.row[4 * e + 2] = c * invc - 1.0;
        t.row[4 * e + 3] = log.hi;
        t.logLo[e] = log.lo;
    }
    return t;
}

inline constexpr LogTable kLogTable = MakeLogTable();

// log10(2) = hi + lo, hi of 40 bits so that y hi is exact for every binary exponent y; 1/ln 10 = hi +
// lo, hi split into two 26-bit halves for exact products.
constexpr DD kLog10Of2Split = double_double::ShortHigh(kLog10Of2, 40);
constexpr DD kInvLn10 = double_double::Divide(DD{1.0, 0.0}, double_double::kLn10);
constexpr DD kInvLn10Halves = double_double::Split(kInvLn10.hi);

}  // namespace orvane::kernel_tables
