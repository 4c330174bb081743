#include "dsp/CommonLogarithms.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/DoubleDouble.h"
#include "dsp/VectorKernels.h"

#ifdef ORVANE_VECTOR_KERNELS
#include "dsp/VectorKernelLoop.h"
#endif

namespace orvane {
namespace common_logarithms_detail {
namespace {

using namespace double_double;

struct LogTable {
    TableEntry entries[256];
    LogTable() {
        for (int e = 0; e < 256; ++e) {
            const double base = e < 128 ? 1.0 : 0.5;
            const double width = base / 128;
            // The intervals beside 1 are taken about 1 itself: there ln(m) is ln(1 + r), tiny for m
            // near 1, and the kernel's error shrinks with it.
            const bool besideOne = e == 0 || e == 255;
            const double centre = besideOne ? 1.0 : base + (e % 128) * width + width / 2;
            const double invc = 1.0 / centre;
            const DD log = Negated(Log(invc));
            entries[e] = {invc, log.hi, log.lo};
        }
    }
};

const LogTable kTable;

}  // namespace

const TableEntry* Table() {
    return kTable.entries;
}

}  // namespace common_logarithms_detail

namespace {

#ifdef ORVANE_VECTOR_KERNELS

// log10(2) split so that y hi is exact for every binary exponent y (hi keeps 40 significant bits), and
// 1/ln(10), each rounded to the nearest double.
constexpr double kLog10Of2Hi = 0x1.34413509f6p-2;
constexpr double kLog10Of2Lo = 0x1.9fef311f12b36p-42;
constexpr double kInvLn10 = 0x1.bcb7b1526e50ep-2;
// glibc's log stays within 0.52 ulp; a lane is decided when the kernel's value is farther than 0.025
// ulp plus the kernel's own error from a midpoint. That error is below 2^-50 rh^2 + 2^-100: the
// rounding of the terms beyond rh, and the table's logarithms.
constexpr double kDecidedFraction = 0.5 - 0.025;
constexpr double kErrorPerSquare = 0x1p-50;
constexpr double kTableError = 0x1p-100;

// TwoSum: s + e == a + b exactly, whatever their magnitudes.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d TwoSum(__m256d a, __m256d b, __m256d& e) {
    const __m256d s = _mm256_add_pd(a, b);
    const __m256d bb = _mm256_sub_pd(s, a);
    e = _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bb)), _mm256_sub_pd(b, bb));
    return s;
}

// Four lanes of log10(x): glibc's result where decided, and the decided mask.
__attribute__((target("avx2,fma"), always_inline)) inline __m256d FourLogarithms(
    const common_logarithms_detail::TableEntry* table, __m256d x, __m256d& decided) {
    const __m256i bits = _mm256_castpd_si256(x);
    // Positive, normal and finite: the bits lie in [2^52, 0x7ff << 52).
    const __m256i taken = _mm256_and_si256(_mm256_cmpgt_epi64(bits, _mm256_set1_epi64x(0x000fffffffffffffll)),
                                           _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x7ff0000000000000ll), bits));

    // x = 2^y m: m in [1, 2) when x >= 1, else in [0.5, 1) with y one higher.
    const __m256i biased = _mm256_srli_epi64(bits, 52);
    const __m256i below = _mm256_cmpgt_epi64(_mm256_set1_epi64x(1023), biased);  // all ones when x < 1
    const __m256i mBits =
        _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffffll)),
                        _mm256_add_epi64(_mm256_set1_epi64x(0x3ff0000000000000ll), _mm256_slli_epi64(below, 52)));
    const __m256d m = _mm256_castsi256_pd(mBits);
    // y = biased - 1023 + (x < 1), as a double (|y| < 2^11, exact through the 2^52 trick).
    const __m256i yInt = _mm256_sub_epi64(_mm256_sub_epi64(biased, _mm256_set1_epi64x(1023)), below);
    const __m256d twoTo52 = _mm256_set1_pd(0x1p52);
    const __m256d y =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(_mm256_castpd_si256(_mm256_set1_pd(0x1p52 + 0x1p51)), yInt)),
                      _mm256_add_pd(twoTo52, _mm256_set1_pd(0x1p51)));

    // Entry: the mantissa's top seven bits, and 128 more for the lower binade.
    const __m256i index = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi64(bits, 45), _mm256_set1_epi64x(127)),
                                          _mm256_and_si256(below, _mm256_set1_epi64x(128)));
    alignas(32) int64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const __m256d invc = _mm256_set_pd(table[at[3]].invc, table[at[2]].invc, table[at[1]].invc, table[at[0]].invc);
    const __m256d logHi = _mm256_set_pd(table[at[3]].logHi, table[at[2]].logHi, table[at[1]].logHi, table[at[0]].logHi);
    const __m256d logLo = _mm256_set_pd(table[at[3]].logLo, table[at[2]].logLo, table[at[1]].logLo, table[at[0]].logLo);

    // m invc = 1 + rh + rl exactly, |rh + rl| <= 2^-8 (2^-7 beside 1): rh = p - 1 is exact for p
    // near 1.
    const __m256d p = _mm256_mul_pd(m, invc);
    const __m256d rl = _mm256_fmsub_pd(m, invc, p);
    const __m256d rh = _mm256_sub_pd(p, _mm256_set1_pd(1.0));

    // ln(1 + r) - rh = rl - rh rl + (-rh^2/2 + rh^3/3 - ... + rh^9/9); the next term is below 2^-73.
    // Evaluated in pairs and by powers of rh^2 (Estrin's scheme): a shorter chain of dependent operations
    // than Horner's, with the same few ulps of rounding error.
    const __m256d rh2 = _mm256_mul_pd(rh, rh);
    const __m256d rh4 = _mm256_mul_pd(rh2, rh2);
    const __m256d p01 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 3), rh, _mm256_set1_pd(-1.0 / 2));
    const __m256d p23 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 5), rh, _mm256_set1_pd(-1.0 / 4));
    const __m256d p45 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 7), rh, _mm256_set1_pd(-1.0 / 6));
    const __m256d p67 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 9), rh, _mm256_set1_pd(-1.0 / 8));
    const __m256d poly = _mm256_fmadd_pd(_mm256_fmadd_pd(p67, rh2, p45), rh4, _mm256_fmadd_pd(p23, rh2, p01));
    const __m256d tail = _mm256_fmadd_pd(rh2, poly, _mm256_fnmadd_pd(rh, rl, rl));

    // ln(m) = logHi + rh + [logLo + tail], summed without losing what cancels.
    // |sHi| >= |low| (beside 1 sHi is rh and low about rh^2 / 2; elsewhere |ln(m)| >= 2^-8 and
    // |low| < 2^-16), so the last sum's rounding error is low - (ln - sHi) exactly.
    __m256d sLo;
    const __m256d sHi = TwoSum(logHi, rh, sLo);
    const __m256d low = _mm256_add_pd(sLo, _mm256_add_pd(logLo, tail));
    const __m256d ln = _mm256_add_pd(sHi, low);
    const __m256d e = _mm256_sub_pd(low, _mm256_sub_pd(ln, sHi));

    // Decided: the exact value is clearly nearer ln than any other double. A power of two (mantissa 0)
    // has a finer spacing on one side, and 0 has no ulp: those lanes take the scalar call, but for
    // ln(1).
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256i lnBits = _mm256_castpd_si256(ln);
    const __m256d ulp =
        _mm256_mul_pd(_mm256_castsi256_pd(_mm256_and_si256(lnBits, _mm256_set1_epi64x(0x7ff0000000000000ll))),
                      _mm256_set1_pd(0x1p-52));
    const __m256d error = _mm256_fmadd_pd(rh2, _mm256_set1_pd(kErrorPerSquare), _mm256_set1_pd(kTableError));
    const __m256d distance = _mm256_add_pd(_mm256_andnot_pd(signBit, e), error);
    const __m256d clear = _mm256_cmp_pd(distance, _mm256_mul_pd(ulp, _mm256_set1_pd(kDecidedFraction)), _CMP_LT_OQ);
    const __m256i mantissaZero =
        _mm256_cmpeq_epi64(_mm256_and_si256(lnBits, _mm256_set1_epi64x(0x000fffffffffffffll)), _mm256_setzero_si256());
    // ln(1) is exactly 0 (x a power of two, or a ratio of equal powers).
    const __m256d one = _mm256_cmp_pd(m, _mm256_set1_pd(1.0), _CMP_EQ_OQ);
    decided = _mm256_and_pd(_mm256_or_pd(_mm256_andnot_pd(_mm256_castsi256_pd(mantissaZero), clear), one),
                            _mm256_castsi256_pd(taken));

    // log10(x), composed as the C library composes it.
    const __m256d z =
        _mm256_add_pd(_mm256_mul_pd(y, _mm256_set1_pd(kLog10Of2Lo)), _mm256_mul_pd(_mm256_set1_pd(kInvLn10), ln));
    return _mm256_add_pd(z, _mm256_mul_pd(y, _mm256_set1_pd(kLog10Of2Hi)));
}

// log10(x) for an undecided lane: the library's ln(m), composed as the kernel composes it, which is
// how the library's log10 composes it; so only the natural logarithm is called. Values that are not
// positive, normal and finite take log10 itself.
inline double ComposedLogarithm(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    if (bits <= 0x000fffffffffffffull || bits >= 0x7ff0000000000000ull) return std::log10(x);
    const int biased = static_cast<int>(bits >> 52);
    const int below = biased < 1023;  // m in [0.5, 1)
    const double m =
        std::bit_cast<double>((bits & 0x000fffffffffffffull) | (static_cast<uint64_t>(1023 - below) << 52));
    const double y = biased - 1023 + below;
    const double z = y * kLog10Of2Lo + kInvLn10 * std::log(m);
    return z + y * kLog10Of2Hi;
}

struct LogarithmLanes {
    const common_logarithms_detail::TableEntry* table;
    static constexpr double kPadding = 3.0;  // decided
    static constexpr double kKnownInput = 1.0;
    static constexpr double kKnownResult = 0.0;  // every ratio of equal powers
    __attribute__((target("avx2,fma"), always_inline)) __m256d Four(__m256d x, __m256d& decided) const {
        return FourLogarithms(table, x, decided);
    }
    static double Scalar(double x) { return ComposedLogarithm(x); }
};

__attribute__((target("avx2,fma"))) int VectorLogarithms(const double* x, double* out, int count) {
    return RunFourLanes(LogarithmLanes{common_logarithms_detail::Table()}, x, out, count);
}

#endif

}  // namespace

int CommonLogarithms(const double* x, double* out, int count) {
#ifdef ORVANE_VECTOR_KERNELS
    if (VectorKernelsAvailable()) return VectorLogarithms(x, out, count);
#endif
    for (int i = 0; i < count; ++i) out[i] = std::log10(x[i]);
    return count;
}

}  // namespace orvane
