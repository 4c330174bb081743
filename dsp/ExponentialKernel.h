#pragma once
// e^x and 10^v written once for any lane type: a double, or four doubles in a vector register
// (dsp/FourLanes.h). Only additions, subtractions, multiplications, comparisons and bit operations, in
// one fixed order and never fused, so every lane type, processor and compiler gives the same bits.
//
// x = k ln2/128 + t, |t| <= ln2/256 (a little more where k rounds the other way): e^x = 2^(k/128) e^t,
// with 2^(i/128) (i = k mod 128) from the table as hi + lo and e^t - 1 by its Taylor series to t^5/5!
// (remainder below 2^-60). Before the last addition the value is exact to about 2^-60 relative, so the
// result is within 0.51 ulp of e^x: within one ulp of the correctly rounded result. Results below the
// normal range are rounded once more when scaled, which keeps them within one ulp too.
//
// The Ordinary forms take only inputs whose results are normal (see the bounds below): there scaling by
// 2^m is adding m to the exponent field, the same bits as the two exact products of the general form.

#include <cstdint>

#include "dsp/KernelTables.h"
#include "dsp/ScalarLanes.h"

namespace orvane::kernels {

// Inputs with normal results, for the Ordinary forms.
constexpr double kOrdinaryExpBound = 700.0;
constexpr double kOrdinaryPowerOfTenBound = 307.0;

// 2^(k/128) e^t for shifted = k + kRoundingShift (k an integer, |k| < 2^18) and |t| <= about ln2/256.
template <class L, bool Ordinary = false>
inline L ScaledExponential(L shifted, L t) {
    namespace kt = kernel_tables;
    const L shift(kt::kRoundingShift);
    const auto shiftBits = Bits(shift);
    const auto bits = Bits(shifted);
    const auto index = bits & uint64_t{127};
    L tHi, tLo;
    GatherPair(kt::kPowerTable.entry, index, tHi, tLo);

    // The terms after t^2 in pairs (Estrin), for a shorter chain of dependent operations.
    const L t2 = t * t;
    const L p = t + t2 * ((L(1.0 / 2) + t * L(1.0 / 6)) + t2 * (L(1.0 / 24) + t * L(1.0 / 120)));
    const L r = tHi + (tLo + tHi * p);
    // 128 m sits in the low bits of shifted's bits once i is cleared; 45 bits up it is m in the exponent
    // field.
    if constexpr (Ordinary) return FromBits(Bits(r) + ((bits & ~uint64_t{127}) << 45));

    // k = 128 m + i; 2^m = 2^m1 2^m2, each a normal double for every m the callers reach.
    const L i = FromBits(index | shiftBits) - shift;
    const L m = ((shifted - shift) - i) * L(1.0 / 128);
    const L m1 = (m * L(0.5) + shift) - shift;
    const L m2 = m - m1;
    const L scale1 = FromBits((Bits(m1 + shift) + uint64_t{1023}) << 52);
    const L scale2 = FromBits((Bits(m2 + shift) + uint64_t{1023}) << 52);
    return (r * scale1) * scale2;
}

// e^x. Beyond [-746, 710] the result is 0 or +inf, as it is at those ends. Ordinary: |x| <= 700.
template <class L, bool Ordinary = false>
inline L Exp(L x) {
    namespace kt = kernel_tables;
    L a = x;
    if constexpr (!Ordinary) {
        a = Select(x < L(-746.0), L(-746.0), x);
        a = Select(a > L(710.0), L(710.0), a);
    }
    const L shift(kt::kRoundingShift);
    const L shifted = a * L(kt::kExpScale) + shift;
    const L k = shifted - shift;
    // a - k hi is exact: k hi is (k has at most 18 bits, hi 35) and lies within a factor 2 of a.
    const L t = (a - k * L(kt::kLn2Over128.hi)) - k * L(kt::kLn2Over128.lo);
    const L result = ScaledExponential<L, Ordinary>(shifted, t);
    if constexpr (Ordinary) return result;
    return Select(x != x, x + x, result);
}

// 10^v. Beyond [-330, 310] the result is 0 or +inf, as it is at those ends. Ordinary: |v| <= 307.
template <class L, bool Ordinary = false>
inline L PowerOfTen(L v) {
    namespace kt = kernel_tables;
    L a = v;
    if constexpr (!Ordinary) {
        a = Select(v < L(-330.0), L(-330.0), v);
        a = Select(a > L(310.0), L(310.0), a);
    }
    const L shift(kt::kRoundingShift);
    const L shifted = a * L(kt::kTenScale) + shift;
    const L k = shifted - shift;
    const L s = (a - k * L(kt::kLog10Of2Over128.hi)) - k * L(kt::kLog10Of2Over128.lo);
    const L result = ScaledExponential<L, Ordinary>(shifted, s * L(kt::kLn10));
    if constexpr (Ordinary) return result;
    return Select(v != v, v + v, result);
}

}  // namespace orvane::kernels
