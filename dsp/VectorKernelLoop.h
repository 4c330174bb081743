#pragma once
// The loop every four-lane kernel runs in: whole vectors and a padded last one, a shortcut for vectors
// whose four results are known, and the scalar call for the lanes the kernel leaves undecided. Only
// for files built for ORVANE_VECTOR_KERNELS.
//
// Lanes describes the kernel:
//   static constexpr double kPadding;                         an input whose lane the kernel decides
//   static constexpr double kKnownInput, kKnownResult;       four kKnownInput give four kKnownResult
//   __m256d Four(__m256d values, __m256d& decided) const;    the kernel (AVX2 and FMA)
//   static double Scalar(double value);                      the call the kernel stands for
// A Lanes object carries what the kernel reads, such as its table, fetched once per call.

#include <immintrin.h>

namespace orvane {

// out[i] = Lanes::Scalar(in[i]) for i < count, bit for bit; in and out may be one array. Returns how
// many values took the scalar call.
//
// A vector with undecided lanes is noted without a branch and its lanes are answered after each run
// of vectors: a branch on them would be mispredicted for a good share of vectors, and each
// misprediction would discard the kernel work in flight behind it.
template <class Lanes>
__attribute__((target("avx2,fma"), always_inline)) inline int RunFourLanes(const Lanes& lanes, const double* in,
                                                                           double* out, int count) {
    constexpr int kRun = 64;  // vectors
    int scalarLanes = 0;
    alignas(32) double noted[kRun][4];
    int notedAt[kRun], notedMask[kRun];
    __m256d decided;
    int i = 0;
    while (i < count) {
        int pending = 0;
        const int runEnd = count - i < 4 * kRun ? count : i + 4 * kRun;
        for (; i + 4 <= runEnd; i += 4) {
            const __m256d values = _mm256_loadu_pd(in + i);
            if (_mm256_movemask_pd(_mm256_cmp_pd(values, _mm256_set1_pd(Lanes::kKnownInput), _CMP_EQ_OQ)) == 0xf) {
                _mm256_storeu_pd(out + i, _mm256_set1_pd(Lanes::kKnownResult));
                continue;
            }
            const __m256d results = lanes.Four(values, decided);
            const int mask = _mm256_movemask_pd(decided);
            _mm256_store_pd(noted[pending], values);
            notedAt[pending] = i;
            notedMask[pending] = mask;
            pending += mask != 0xf;
            _mm256_storeu_pd(out + i, results);
        }
        if (i < runEnd) {
            alignas(32) double inputs[4] = {Lanes::kPadding, Lanes::kPadding, Lanes::kPadding, Lanes::kPadding};
            for (int j = 0; i + j < runEnd; ++j) inputs[j] = in[i + j];
            alignas(32) double lane[4];
            _mm256_store_pd(lane, lanes.Four(_mm256_load_pd(inputs), decided));
            const int lanes = runEnd - i;
            const int mask = _mm256_movemask_pd(decided) | (0xf << lanes);  // padding lanes need nothing
            for (int j = 0; j < lanes; ++j) out[i + j] = lane[j];
            _mm256_store_pd(noted[pending], _mm256_load_pd(inputs));
            notedAt[pending] = i;
            notedMask[pending] = mask;
            pending += (mask & 0xf) != 0xf;
            i = runEnd;
        }
        for (int k = 0; k < pending; ++k)
            for (int j = 0; j < 4; ++j)
                if (!(notedMask[k] & (1 << j))) out[notedAt[k] + j] = Lanes::Scalar(noted[k][j]), ++scalarLanes;
    }
    return scalarLanes;
}

}  // namespace orvane
