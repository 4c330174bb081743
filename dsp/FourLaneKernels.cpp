// The kernels four lanes at a time; this file alone is built for AVX2 (see CMakeLists.txt).

#include <immintrin.h>

#include <cstddef>
#include <limits>
#include <type_traits>

#include "dsp/ExponentialKernel.h"
#include "dsp/FourLanes.h"
#include "dsp/LogarithmKernel.h"
#include "dsp/VectorKernels.h"

namespace orvane::four_lanes {
namespace {

using kernels::Four;
using kernels::FourPair;

// out[i] = kernel(in[i]): two vectors at a time (pairKernel, unless it is nullptr), then whole vectors,
// then the last few lanes padded with an input every kernel takes.
template <class Kernel, class PairKernel>
inline void Run(Kernel kernel, PairKernel pairKernel, const double* in, double* out, int count) {
    int i = 0;
    if constexpr (!std::is_same_v<PairKernel, std::nullptr_t>) {
        for (; i + 8 <= count; i += 8) {
            const FourPair r = pairKernel(FourPair(Four(_mm256_loadu_pd(in + i)), Four(_mm256_loadu_pd(in + i + 4))));
            _mm256_storeu_pd(out + i, r.a.v);
            _mm256_storeu_pd(out + i + 4, r.b.v);
        }
    }
    for (; i + 4 <= count; i += 4) _mm256_storeu_pd(out + i, kernel(Four(_mm256_loadu_pd(in + i))).v);
    if (i < count) {
        alignas(32) double lanes[4] = {1.0, 1.0, 1.0, 1.0};
        for (int j = 0; i + j < count; ++j) lanes[j] = in[i + j];
        _mm256_store_pd(lanes, kernel(Four(_mm256_load_pd(lanes))).v);
        for (int j = 0; i + j < count; ++j) out[i + j] = lanes[j];
    }
}

// Whether every lane lies in [-bound, bound] (false for NaN).
inline bool AllWithin(Four a, double bound) {
    const __m256d within = _mm256_and_pd(_mm256_cmp_pd(a.v, _mm256_set1_pd(-bound), _CMP_GE_OQ),
                                         _mm256_cmp_pd(a.v, _mm256_set1_pd(bound), _CMP_LE_OQ));
    return _mm256_movemask_pd(within) == 15;
}

// The general forms take what the ordinary ones do not.
inline Four PowerOfTenLanes(Four a) {
    if (AllWithin(a, kernels::kOrdinaryPowerOfTenBound)) return kernels::PowerOfTen<Four, true>(a);
    return kernels::PowerOfTen(a);
}

inline Four ExpLanes(Four a) {
    if (AllWithin(a, kernels::kOrdinaryExpBound)) return kernels::Exp<Four, true>(a);
    return kernels::Exp(a);
}

}  // namespace

// The ordinary forms give the same bits where they apply, with less work. A pair of vectors whose lanes
// are all ordinary goes through the exponentials side by side (the logarithms gain nothing from it).
void PowersOfTen(const double* v, double* out, int count) {
    Run([](Four a) { return PowerOfTenLanes(a); },
        [](FourPair a) {
            const double bound = kernels::kOrdinaryPowerOfTenBound;
            if (AllWithin(a.a, bound) && AllWithin(a.b, bound)) return kernels::PowerOfTen<FourPair, true>(a);
            return FourPair(PowerOfTenLanes(a.a), PowerOfTenLanes(a.b));
        },
        v, out, count);
}

void Exponentials(const double* x, double* out, int count) {
    Run([](Four a) { return ExpLanes(a); },
        [](FourPair a) {
            const double bound = kernels::kOrdinaryExpBound;
            if (AllWithin(a.a, bound) && AllWithin(a.b, bound)) return kernels::Exp<FourPair, true>(a);
            return FourPair(ExpLanes(a.a), ExpLanes(a.b));
        },
        x, out, count);
}

// The signal path's logarithms take positive normal values: those go without the special inputs' work.
void CommonLogarithms(const double* x, double* out, int count) {
    Run(
        [](Four a) {
            const __m256d ordinary =
                _mm256_and_pd(_mm256_cmp_pd(a.v, _mm256_set1_pd(0x1p-1022), _CMP_GE_OQ),
                              _mm256_cmp_pd(a.v, _mm256_set1_pd(std::numeric_limits<double>::infinity()), _CMP_LT_OQ));
            if (_mm256_movemask_pd(ordinary) == 15) return kernels::CommonLogarithm<Four, true>(a);
            return kernels::CommonLogarithm(a);
        },
        nullptr, x, out, count);
}

// The floored values are at least the floor, a normal number, so only +inf and NaN need the general form.
void FlooredLevels(const double* value, double floor, double skipBelow, double scale, double* level, int count) {
    const Four lowest(floor), bound(skipBelow), factor(scale);
    const __m256d below = _mm256_set1_pd(-std::numeric_limits<double>::infinity());
    Run(
        [&](Four a) {
            if (_mm256_movemask_pd(_mm256_cmp_pd(a.v, bound.v, _CMP_LT_OQ)) == 15) return Four(below);
            const __m256d finite =
                _mm256_cmp_pd(a.v, _mm256_set1_pd(std::numeric_limits<double>::infinity()), _CMP_LT_OQ);
            if (_mm256_movemask_pd(finite) == 15) return kernels::FlooredLevel<Four, true>(a, lowest, bound, factor);
            return kernels::FlooredLevel(a, lowest, bound, factor);
        },
        nullptr, value, level, count);
}

}  // namespace orvane::four_lanes
