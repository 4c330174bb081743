// The kernels four lanes at a time; this file alone is built for AVX2 (see CMakeLists.txt).

#include <immintrin.h>

#include <limits>

#include "dsp/ExponentialKernel.h"
#include "dsp/FourLanes.h"
#include "dsp/LogarithmKernel.h"
#include "dsp/VectorKernels.h"

namespace orvane::four_lanes {
namespace {

// out[i] = kernel(in[i]): whole vectors, then the last few lanes padded with an input every kernel
// takes.
template <class Kernel>
inline void Run(Kernel kernel, const double* in, double* out, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) _mm256_storeu_pd(out + i, kernel(kernels::Four(_mm256_loadu_pd(in + i))).v);
    if (i < count) {
        alignas(32) double lanes[4] = {1.0, 1.0, 1.0, 1.0};
        for (int j = 0; i + j < count; ++j) lanes[j] = in[i + j];
        _mm256_store_pd(lanes, kernel(kernels::Four(_mm256_load_pd(lanes))).v);
        for (int j = 0; i + j < count; ++j) out[i + j] = lanes[j];
    }
}

// Whether every lane lies in [-bound, bound] (false for NaN).
inline bool AllWithin(kernels::Four a, double bound) {
    const __m256d within = _mm256_and_pd(_mm256_cmp_pd(a.v, _mm256_set1_pd(-bound), _CMP_GE_OQ),
                                         _mm256_cmp_pd(a.v, _mm256_set1_pd(bound), _CMP_LE_OQ));
    return _mm256_movemask_pd(within) == 15;
}

}  // namespace

// The ordinary forms give the same bits where they apply, with less work.
void PowersOfTen(const double* v, double* out, int count) {
    Run(
        [](kernels::Four a) {
            if (AllWithin(a, kernels::kOrdinaryPowerOfTenBound)) return kernels::PowerOfTen<kernels::Four, true>(a);
            return kernels::PowerOfTen(a);
        },
        v, out, count);
}

void Exponentials(const double* x, double* out, int count) {
    Run(
        [](kernels::Four a) {
            if (AllWithin(a, kernels::kOrdinaryExpBound)) return kernels::Exp<kernels::Four, true>(a);
            return kernels::Exp(a);
        },
        x, out, count);
}

// The signal path's logarithms take positive normal values: those go without the special inputs' work.
void CommonLogarithms(const double* x, double* out, int count) {
    Run(
        [](kernels::Four a) {
            const __m256d ordinary =
                _mm256_and_pd(_mm256_cmp_pd(a.v, _mm256_set1_pd(0x1p-1022), _CMP_GE_OQ),
                              _mm256_cmp_pd(a.v, _mm256_set1_pd(std::numeric_limits<double>::infinity()), _CMP_LT_OQ));
            if (_mm256_movemask_pd(ordinary) == 15) return kernels::CommonLogarithm<kernels::Four, true>(a);
            return kernels::CommonLogarithm(a);
        },
        x, out, count);
}

// The floored values are at least the floor, a normal number, so only +inf and NaN need the general form.
void FlooredLevels(const double* value, double floor, double skipBelow, double scale, double* level, int count) {
    const kernels::Four lowest(floor), bound(skipBelow), factor(scale);
    const __m256d below = _mm256_set1_pd(-std::numeric_limits<double>::infinity());
    Run(
        [&](kernels::Four a) {
            if (_mm256_movemask_pd(_mm256_cmp_pd(a.v, bound.v, _CMP_LT_OQ)) == 15) return kernels::Four(below);
            const __m256d finite =
                _mm256_cmp_pd(a.v, _mm256_set1_pd(std::numeric_limits<double>::infinity()), _CMP_LT_OQ);
            if (_mm256_movemask_pd(finite) == 15)
                return kernels::FlooredLevel<kernels::Four, true>(a, lowest, bound, factor);
            return kernels::FlooredLevel(a, lowest, bound, factor);
        },
        value, level, count);
}

}  // namespace orvane::four_lanes
