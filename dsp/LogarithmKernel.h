#pragma once
// log10(x) written once for any lane type, under the same rules as dsp/ExponentialKernel.h.
//
// x = 2^y m (see kernel_tables::LogTable); ln(m) = -ln(invc) + ln(1 + r) with r = m invc - 1 held
// exactly as rh + rl, ln(1 + r) by its Taylor series to r^9 (remainder below 2^-66 of ln(1 + r)), and
// log10(x) = y log10(2) + ln(m) / ln(10) summed in double-double arithmetic. The two parts never have
// opposite signs, so nothing cancels: before the last addition the value is exact to about 2^-60
// relative, and the result is within 0.51 ulp of log10(x).

#include <cstdint>
#include <limits>

#include "dsp/KernelTables.h"
#include "dsp/ScalarLanes.h"

namespace orvane::kernels {

// s + e == a + b exactly.
template <class L>
inline L TwoSum(L a, L b, L& e) {
    const L s = a + b;
    const L bb = s - a;
    e = (a - (s - bb)) + (b - bb);
    return s;
}

// log10(x) for x >= 2^-1022 and below +inf (Ordinary), or for any x. An ordinary x takes the same
// operations either way, so both give the same bits; the ordinary form skips the special inputs' work.
template <class L, bool Ordinary = false>
inline L CommonLogarithm(L x) {
    namespace kt = kernel_tables;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const L shift(kt::kRoundingShift);

    // Subnormals are brought into the normal range first.
    L xs = x, subnormal(0.0);
    if constexpr (!Ordinary) {
        subnormal = Select(x < L(0x1p-1022), L(1.0), L(0.0));
        xs = Select(x < L(0x1p-1022), x * L(0x1p54), x);
    }
    const auto bits = Bits(xs);
    const L upper = FromBits((bits & uint64_t{0x000fffffffffffff}) | uint64_t{0x3ff0000000000000});  // [1, 2)
    const L below = Select(xs < L(1.0), L(1.0), L(0.0));
    const L m = Select(xs < L(1.0), upper * L(0.5), upper);
    const L biased = FromBits((bits >> 52) | Bits(shift)) - shift;
    // For an ordinary x subnormal is 0 and subtracting its +0 changes no bit.
    L y = (biased - L(1023.0)) + below;
    if constexpr (!Ordinary) y = y - subnormal * L(54.0);

    // The entry: the mantissa's top seven bits, and 128 more for the lower binade.
    const auto index = ((Bits(m) >> 45) & uint64_t{255}) ^ uint64_t { 128 };
    L c, invc, offset, logHi;
    GatherRow(kt::kLogTable.row, index, c, invc, offset, logHi);
    L rl;
    const L rh = TwoSum((m - c) * invc, offset, rl);

    // ln(1 + r) - rh. The terms after r^2 in pairs (Estrin), for a shorter chain of dependent operations;
    // their rounding errors are scaled by rh, so only the leading -1/2 is added at full weight.
    const L rh2 = rh * rh;
    const L rh4 = rh2 * rh2;
    const L third = L(1.0 / 3) + rh * L(-1.0 / 4);
    const L fifth = L(1.0 / 5) + rh * L(-1.0 / 6);
    const L seventh = L(1.0 / 7) + rh * L(-1.0 / 8);
    const L higher = (third + rh2 * fifth) + rh4 * (seventh + rh2 * L(1.0 / 9));
    const L series = L(-1.0 / 2) + rh * higher;
    const L tail = (rl - rh * rl) + rh2 * series;

    // ln(m) = lnHi + lnLo; |sHi| >= |low|.
    L sLo;
    const L sHi = TwoSum(logHi, rh, sLo);
    const L low = sLo + (Gather(kt::kLogTable.logLo, index) + tail);
    const L lnHi = sHi + low;
    const L lnLo = low - (lnHi - sHi);

    // ln(m) / ln(10): lnHi times 1/ln(10)'s high part exactly (Dekker), the rest rounded.
    const L product = lnHi * L(kt::kInvLn10.hi);
    const L split = lnHi * L(134217729.0);
    const L lnHiHigh = split - (split - lnHi);
    const L lnHiLow = lnHi - lnHiHigh;
    const L productError = ((lnHiHigh * L(kt::kInvLn10Halves.hi) - product) + lnHiHigh * L(kt::kInvLn10Halves.lo) +
                            lnHiLow * L(kt::kInvLn10Halves.hi)) +
                           lnHiLow * L(kt::kInvLn10Halves.lo);
    const L small =
        (productError + (lnHi * L(kt::kInvLn10.lo) + lnLo * L(kt::kInvLn10.hi))) + y * L(kt::kLog10Of2Split.lo);
    L sumLo;
    const L sum = TwoSum(y * L(kt::kLog10Of2Split.hi), product, sumLo);
    L result = sum + (sumLo + small);
    if constexpr (Ordinary) return result;

    result = Select(x == L(0.0), L(-kInf), result);
    result = Select(x == L(kInf), L(kInf), result);
    result = Select(x < L(0.0), L(std::numeric_limits<double>::quiet_NaN()), result);
    return Select(x != x, x + x, result);
}

}  // namespace orvane::kernels
