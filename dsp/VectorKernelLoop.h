#pragma once
// The loop every four-lane kernel runs in: whole vectors and a padded last one, a shortcut for vectors
// whose four results are known, and the scalar call for the lanes the kernel leaves undecided. Only
// for files built for ORVANE_VECTOR_KERNELS.
//
// Lanes describes the kernel:
//   static constexpr double kPadding;                        an input whose lane the kernel decides
//   static constexpr double kKnownInput, kKnownResult;      four kKnownInput give four kKnownResult
//   static __m256d Four(__m256d values, __m256d& decided);  the kernel (AVX2 and FMA)
//   static double Scalar(double value);                     the call the kernel stands for

#include <immintrin.h>

namespace orvane {

// Stores the lanes' results, answering the undecided ones with the scalar call; returns their number.
template <class Lanes>
__attribute__((target("avx2,fma"), always_inline)) inline int SettleLanes(const double* inputs, __m256d results,
                                                                          __m256d decided, double* out, int lanes) {
    const int mask = _mm256_movemask_pd(decided);
    if (lanes == 4 && mask == 0xf) {
        _mm256_storeu_pd(out, results);
        return 0;
    }
    alignas(32) double lane[4];
    _mm256_store_pd(lane, results);
    int scalarLanes = 0;
    for (int j = 0; j < lanes; ++j) {
        if (!(mask & (1 << j))) lane[j] = Lanes::Scalar(inputs[j]), ++scalarLanes;
        out[j] = lane[j];
    }
    return scalarLanes;
}

// out[i] = Lanes::Scalar(in[i]) for i < count, bit for bit; in and out may be one array. Returns how
// many values took the scalar call.
template <class Lanes>
__attribute__((target("avx2,fma"), always_inline)) inline int RunFourLanes(const double* in, double* out, int count) {
    int scalarLanes = 0;
    int i = 0;
    __m256d decided;
    for (; i + 4 <= count; i += 4) {
        const __m256d values = _mm256_loadu_pd(in + i);
        if (_mm256_movemask_pd(_mm256_cmp_pd(values, _mm256_set1_pd(Lanes::kKnownInput), _CMP_EQ_OQ)) == 0xf) {
            _mm256_storeu_pd(out + i, _mm256_set1_pd(Lanes::kKnownResult));
            continue;
        }
        const __m256d results = Lanes::Four(values, decided);
        scalarLanes += SettleLanes<Lanes>(in + i, results, decided, out + i, 4);
    }
    if (i < count) {
        alignas(32) double inputs[4] = {Lanes::kPadding, Lanes::kPadding, Lanes::kPadding, Lanes::kPadding};
        for (int j = 0; i + j < count; ++j) inputs[j] = in[i + j];
        const __m256d results = Lanes::Four(_mm256_load_pd(inputs), decided);
        scalarLanes += SettleLanes<Lanes>(inputs, results, decided, out + i, count - i);
    }
    return scalarLanes;
}

}  // namespace orvane
