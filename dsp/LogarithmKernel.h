#pragma once
// log10(x) written once for any lane type, under the same rules as dsp/ExponentialKernel.h.
//
// x = 2^y m (see kernel_tables::LogTable); log10(x) = y log10(2) - log10(invc) + log10(1 + r) with
// r = m invc - 1 = rh + rl exactly and log10(1 + r) by a polynomial (kernel_tables::LogSeries, within
// 2^-56 relative). Two exact parts carry the weight: s, y log10(2)'s high part plus the table's high part,
// and the leading term, r's 26 upper bits times 1/ln 10's 27 upper bits; the corrections are below 2^-8
// of the result, so their rounding errors are negligible. The result is s + (leading + corrections): where
// s is not 0 the inner sum is at most half the result, so its rounding costs at most a quarter ulp, and
// where s is 0 it is the result. Before the last rounding the value is within 0.4 ulp of log10(x), so the
// result is within one ulp of the correctly rounded one.

#include <cstdint>
#include <limits>

#include "dsp/KernelTables.h"
#include "dsp/ScalarLanes.h"

namespace orvane::kernels {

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
    // The exponent field less 1023, exactly (both subtractions it stands for are exact).
    L y = (FromBits((bits >> 52) | Bits(shift)) - L(kt::kRoundingShift + 1023.0)) + below;
    // For an ordinary x subnormal is 0 and subtracting its +0 changes no bit.
    if constexpr (!Ordinary) y = y - subnormal * L(54.0);

    L c, invc, logHi, logLo;
    GatherRowAt(kt::kLogTable.row, (Bits(m) >> kt::kLogRowShift) & kt::kLogRowBits, c, invc, logHi, logLo);
    // rh + rl = a + b: both exact, and |a| >= |b| whenever rl is not 0 (see kernel_tables::LogTable).
    const L a = (m - c) * invc;
    const L b = c * invc - L(1.0);
    const L rh = a + b;
    const L rl = b - (rh - a);
    const L rUpper = FromBits(Bits(rh) & uint64_t{0xfffffffff8000000});
    const L rLower = (rh - rUpper) + rl;

    // The terms after r in pairs (Estrin), for a shorter chain of dependent operations.
    const L rh2 = rh * rh;
    const L rh4 = rh2 * rh2;
    const auto& k = kt::kLogSeries.c;
    const L second = L(k[0]) + rh * L(k[1]);
    const L fourth = L(k[2]) + rh * L(k[3]);
    const L sixth = L(k[4]) + rh * L(k[5]);
    const L series = rh2 * ((second + rh2 * fourth) + rh4 * sixth);

    const L s = y * L(kt::kLog10Of2Split.hi) + logHi;
    const L leading = rUpper * L(kt::kInvLn10.hi);
    const L corrections =
        (series + (rLower * L(kt::kInvLn10.hi) + rh * L(kt::kInvLn10.lo))) + (y * L(kt::kLog10Of2Split.lo) + logLo);
    L result = s + (leading + corrections);
    if constexpr (Ordinary) return result;

    result = Select(x == L(0.0), L(-kInf), result);
    result = Select(x == L(kInf), L(kInf), result);
    result = Select(x < L(0.0), L(std::numeric_limits<double>::quiet_NaN()), result);
    return Select(x != x, x + x, result);
}

// A level in dB, scale log10(max(value, floor)) (floor where value < floor), or -inf where value < skipBelow;
// floor must be a positive normal number. The same operations for a double and for four lanes.
template <class L, bool Ordinary = false>
inline L FlooredLevel(L value, L floor, L skipBelow, L scale) {
    const L level = scale * CommonLogarithm<L, Ordinary>(Select(value < floor, floor, value));
    return Select(value < skipBelow, L(-std::numeric_limits<double>::infinity()), level);
}

}  // namespace orvane::kernels
