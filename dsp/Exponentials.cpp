#include "dsp/Exponentials.h"

#include <cmath>
#include <cstdint>

#include "dsp/DoubleDouble.h"
#include "dsp/SignalCalls.h"
#include "dsp/VectorKernels.h"

#ifdef ORVANE_VECTOR_KERNELS
#include "dsp/VectorKernelLoop.h"
#endif

namespace orvane {
namespace exponentials_detail {
namespace {

using namespace double_double;

// ln 2 / 128 as hi + lo: hi = ln 2 / 128 rounded to a double, lo = the rest rounded.
constexpr DD kLn2Over128 = {0x1.62e42fefa39efp-8, 0x1.abc9e3b39803fp-63};

struct PowerTable {
    TableEntry entries[128];
    PowerTable() {
        for (int i = 0; i < 128; ++i) {
            const DD t = Exp(Multiply(kLn2Over128, DD{static_cast<double>(i), 0.0}));
            entries[i] = {t.hi, t.lo};
        }
    }
};

const PowerTable kTable;

}  // namespace

const TableEntry* Table() {
    return kTable.entries;
}

}  // namespace exponentials_detail

namespace {

#ifdef ORVANE_VECTOR_KERNELS

// ln 10 as hi + lo, each the nearest double to what remains.
constexpr double kLn10Hi = 0x1.26bb1bbb55516p+1;
constexpr double kLn10Lo = -0x1.f48ad494ea3e9p-53;
constexpr double kInvLn2Over128 = 0x1.71547652b82fep+7;  // 128 / ln 2, rounded
// Adding 1.5 * 2^52 rounds a double of magnitude below 2^51 to an integer, which then sits in the low
// bits of the sum.
constexpr double kRoundingShift = 0x1.8p52;
// 10^v stays a normal double for |v| <= 300 (and e^x for |x| <= 300 ln 10), so scaling by a power of
// two is exact.
constexpr double kLargestExponent = 300.0;
// glibc documents its pow within 0.54 ulp and its exp within less; the kernel's own error is below
// 2^-12 ulp. A lane is decided when the kernel's value is farther than 0.04 ulp plus that from the
// midpoint between two doubles.
constexpr double kDecidedFraction = 0.5 - 0.04 - 0x1p-12;

// Four lanes of e^t for t = th + tl (|tl| <= ulp(th)): the nearest double where it is decided, and the
// decided mask. Lanes outside inRange are left undecided; lanes in isZero (t = +-0) are exactly 1.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d FourExponentials(
    const exponentials_detail::TableEntry* table, __m256d th, __m256d tl, __m256d inRange, __m256d isZero,
    __m256d& decided) {
    const __m256d signBit = _mm256_set1_pd(-0.0);

    // t = k ln2/128 + r with |r| <= ln2/256 (a little more at ties). th - k hi is exact: both are
    // multiples of 2^-61 and the difference is below 2^-8.
    const __m256d shifted =
        _mm256_add_pd(_mm256_mul_pd(th, _mm256_set1_pd(kInvLn2Over128)), _mm256_set1_pd(kRoundingShift));
    const __m256d k = _mm256_sub_pd(shifted, _mm256_set1_pd(kRoundingShift));
    const __m256d rh = _mm256_fnmadd_pd(k, _mm256_set1_pd(exponentials_detail::kLn2Over128.hi), th);
    const __m256d rl = _mm256_fnmadd_pd(k, _mm256_set1_pd(exponentials_detail::kLn2Over128.lo), tl);

    // k = 128 m + i: 2^(i/128) from the table, 2^m by the exponent field.
    const __m256i kBits = _mm256_castpd_si256(shifted);
    const __m256i index = _mm256_and_si256(kBits, _mm256_set1_epi64x(127));
    // Four scalar loads are faster than a gather on many processors.
    alignas(32) int64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const __m256d tHi = _mm256_set_pd(table[at[3]].hi, table[at[2]].hi, table[at[1]].hi, table[at[0]].hi);
    const __m256d tLo = _mm256_set_pd(table[at[3]].lo, table[at[2]].lo, table[at[1]].lo, table[at[0]].lo);
    // The low 32 bits of kBits hold k in two's complement; shift the sign in, then keep 2^m's field.
    const __m256i m = _mm256_srai_epi32(_mm256_slli_epi64(kBits, 32), 7);
    const __m256i scale = _mm256_slli_epi64(_mm256_srli_epi64(m, 32), 52);

    // exp(r) - 1 - rh = rl (1 + rh) + rh^2/2! + ... + rh^7/7!; the next term is below 2^-80.
    // Evaluated in pairs and by rh^2 (Estrin's scheme): a shorter chain of dependent operations than
    // Horner's, with the same few ulps of rounding error.
    const __m256d rh2 = _mm256_mul_pd(rh, rh);
    const __m256d p01 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 6), rh, _mm256_set1_pd(0.5));
    const __m256d p23 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 120), rh, _mm256_set1_pd(1.0 / 24));
    const __m256d p45 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 5040), rh, _mm256_set1_pd(1.0 / 720));
    const __m256d poly = _mm256_fmadd_pd(_mm256_fmadd_pd(p45, rh2, p23), rh2, p01);
    const __m256d q = _mm256_fmadd_pd(rh2, poly, _mm256_fmadd_pd(rl, rh, rl));

    // (tHi + tLo)(1 + rh + q) = tHi + tHi rh + [tHi q + tLo (1 + rh + q)], the first two exactly.
    const __m256d aHi = _mm256_mul_pd(tHi, rh);
    const __m256d aLo = _mm256_fmsub_pd(tHi, rh, aHi);
    const __m256d sHi = _mm256_add_pd(tHi, aHi);
    const __m256d sLo = _mm256_add_pd(_mm256_sub_pd(tHi, sHi), aHi);
    const __m256d tail = _mm256_fmadd_pd(tLo, _mm256_add_pd(rh, q), tLo);
    const __m256d low = _mm256_add_pd(_mm256_fmadd_pd(tHi, q, _mm256_add_pd(sLo, aLo)), tail);
    const __m256d result = _mm256_add_pd(sHi, low);
    const __m256d rest = _mm256_sub_pd(low, _mm256_sub_pd(result, sHi));  // result + rest = sHi + low

    // Decided: rest is clearly inside half an ulp of result. A power of two (mantissa 0) has a finer
    // spacing below it, so those lanes are left to the scalar call.
    const __m256i resultBits = _mm256_castpd_si256(result);
    const __m256i exponentField = _mm256_and_si256(resultBits, _mm256_set1_epi64x(0x7ff0000000000000ll));
    const __m256d ulp = _mm256_mul_pd(_mm256_castsi256_pd(exponentField), _mm256_set1_pd(0x1p-52));
    const __m256d distance = _mm256_andnot_pd(signBit, rest);
    const __m256d clear = _mm256_cmp_pd(distance, _mm256_mul_pd(ulp, _mm256_set1_pd(kDecidedFraction)), _CMP_LT_OQ);
    const __m256i mantissa = _mm256_and_si256(resultBits, _mm256_set1_epi64x(0x000fffffffffffffll));
    const __m256d notPowerOfTwo = _mm256_castsi256_pd(
        _mm256_xor_si256(_mm256_cmpeq_epi64(mantissa, _mm256_setzero_si256()), _mm256_set1_epi64x(-1)));
    decided = _mm256_or_pd(_mm256_and_pd(_mm256_and_pd(inRange, clear), notPowerOfTwo), isZero);
    return _mm256_blendv_pd(_mm256_castsi256_pd(_mm256_add_epi64(resultBits, scale)), _mm256_set1_pd(1.0), isZero);
}

// The arguments the kernel takes: |a| <= limit, and not +-0 (NaN is outside).
__attribute__((target("avx2,fma"), always_inline)) inline __m256d InRange(__m256d a, double limit) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), a);
    return _mm256_and_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(limit), _CMP_LE_OQ),
                         _mm256_cmp_pd(magnitude, _mm256_setzero_pd(), _CMP_NEQ_OQ));
}

// 10^v = e^(v ln 10), with v ln 10 = th + tl exact to about 2^-100 relative. 10^(+-0) is exactly 1, as
// PowerOfTen answers without the call: the exponent of every gain that does not reduce.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d FourPowers(
    const exponentials_detail::TableEntry* table, __m256d v, __m256d& decided) {
    const __m256d th = _mm256_mul_pd(v, _mm256_set1_pd(kLn10Hi));
    const __m256d tl = _mm256_fmadd_pd(v, _mm256_set1_pd(kLn10Lo), _mm256_fmsub_pd(v, _mm256_set1_pd(kLn10Hi), th));
    const __m256d isZero = _mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_EQ_OQ);
    return FourExponentials(table, th, tl, InRange(v, kLargestExponent), isZero, decided);
}

// e^x, x exact; e^(+-0) is exactly 1.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d FourExps(const exponentials_detail::TableEntry* table,
                                                                           __m256d x, __m256d& decided) {
    const __m256d isZero = _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_EQ_OQ);
    return FourExponentials(table, x, _mm256_setzero_pd(), InRange(x, kLargestExponent * kLn10Hi), isZero, decided);
}

struct PowerLanes {
    const exponentials_detail::TableEntry* table;
    static constexpr double kPadding = 1.0;  // 10^1 = 10, decided
    static constexpr double kKnownInput = 0.0;
    static constexpr double kKnownResult = 1.0;  // every gain that does not reduce
    __attribute__((target("avx2,fma"), always_inline)) __m256d Four(__m256d v, __m256d& decided) const {
        return FourPowers(table, v, decided);
    }
    static double Scalar(double v) { return PowerOfTen(v); }
};

__attribute__((target("avx2,fma"))) int VectorPowers(const double* v, double* out, int count) {
    return RunFourLanes(PowerLanes{exponentials_detail::Table()}, v, out, count);
}

struct ExpLanes {
    const exponentials_detail::TableEntry* table;
    static constexpr double kPadding = 1.0;  // e, decided
    static constexpr double kKnownInput = 0.0;
    static constexpr double kKnownResult = 1.0;
    __attribute__((target("avx2,fma"), always_inline)) __m256d Four(__m256d x, __m256d& decided) const {
        return FourExps(table, x, decided);
    }
    static double Scalar(double x) { return std::exp(x); }
};

__attribute__((target("avx2,fma"))) int VectorExps(const double* x, double* out, int count) {
    return RunFourLanes(ExpLanes{exponentials_detail::Table()}, x, out, count);
}

#endif

}  // namespace

int PowersOfTen(const double* v, double* out, int count) {
#ifdef ORVANE_VECTOR_KERNELS
    if (VectorKernelsAvailable()) return VectorPowers(v, out, count);
#endif
    for (int i = 0; i < count; ++i) out[i] = PowerOfTen(v[i]);
    return count;
}

int Exponentials(const double* x, double* out, int count) {
#ifdef ORVANE_VECTOR_KERNELS
    if (VectorKernelsAvailable()) return VectorExps(x, out, count);
#endif
    for (int i = 0; i < count; ++i) out[i] = std::exp(x[i]);
    return count;
}

}  // namespace orvane
