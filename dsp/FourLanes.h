/*
 * Supplies the types and overloads that let kernel templates written in scalar notation run on
 * four or eight doubles at once. Four holds values, FourBits the same registers as 64-bit integers
 * and FourMask the outcome of a comparison; Bits and FromBits reinterpret between the first two
 * without converting. A kernel takes table positions from a value's bits, loads the entries
 * through a gather and builds its result from them. The pair types forward every operation to
 * their two halves, so the lane arithmetic itself is written once.
 */
#pragma once
// Four doubles in an AVX2 register as the lane type of the kernels (dsp/ExponentialKernel.h,
// dsp/LogarithmKernel.h): each operation is the scalar one, lane by lane, so the kernels give the same
// bits as with a double. Only for translation units built for AVX2.

#ifndef __AVX2__
#error "dsp/FourLanes.h needs a translation unit built for AVX2"
#endif

#include <immintrin.h>

#include <cstdint>

namespace orvane::kernels {

struct Four {
    __m256d v;
    Four() = default;
    // Implicit, so that the operators can return an intrinsic's result directly. The constructor
    // from double is explicit and fills all four lanes, which is what L(1.0 / 6) means in a
    // kernel.
    Four(__m256d a) : v(a) {}
    explicit Four(double a) : v(_mm256_set1_pd(a)) {}
};

struct FourBits {
    __m256i v;
};

// A lane is all ones where the comparison held and all zeros where it did not, the form Select
// needs.
struct FourMask {
    __m256d v;
};

inline Four operator+(Four a, Four b) {
    return _mm256_add_pd(a.v, b.v);
}
inline Four operator-(Four a, Four b) {
    return _mm256_sub_pd(a.v, b.v);
}
inline Four operator*(Four a, Four b) {
    return _mm256_mul_pd(a.v, b.v);
}
// The ordered predicates (OQ) give false in a lane where either value is NaN, as <, > and == do
// for doubles.
inline FourMask operator<(Four a, Four b) {
    return {_mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ)};
}
inline FourMask operator>(Four a, Four b) {
    return {_mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ)};
}
inline FourMask operator==(Four a, Four b) {
    return {_mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ)};
}
// Unordered, hence true where either value is NaN: x != x marks exactly the NaN lanes.
inline FourMask operator!=(Four a, Four b) {
    return {_mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ)};
}

inline Four Select(FourMask condition, Four a, Four b) {
    // The blend takes its second operand where the mask's sign bit is set, so b comes first. Both
    // values are already computed for every lane; nothing branches.
    return _mm256_blendv_pd(b.v, a.v, condition.v);
}

inline FourBits Bits(Four a) {
    return {_mm256_castpd_si256(a.v)};
}
inline Four FromBits(FourBits a) {
    return _mm256_castsi256_pd(a.v);
}
// The scalar is repeated in each lane. With shifted = kRoundingShift + k, masking with 127 gives k
// mod 128 for negative k too: k = -3 gives 125, and -3 = 128 * -1 + 125.
inline FourBits operator&(FourBits a, uint64_t b) {
    return {_mm256_and_si256(a.v, _mm256_set1_epi64x(static_cast<int64_t>(b)))};
}
inline FourBits operator|(FourBits a, uint64_t b) {
    return {_mm256_or_si256(a.v, _mm256_set1_epi64x(static_cast<int64_t>(b)))};
}
inline FourBits operator|(FourBits a, FourBits b) {
    return {_mm256_or_si256(a.v, b.v)};
}
// Each lane wraps modulo 2^64 with no carry into its neighbour. The ordinary exponential relies on
// this when m is negative: m = -1 shifted into place lowers the exponent field by one.
inline FourBits operator+(FourBits a, FourBits b) {
    return {_mm256_add_epi64(a.v, b.v)};
}
inline FourBits operator^(FourBits a, uint64_t b) {
    return {_mm256_xor_si256(a.v, _mm256_set1_epi64x(static_cast<int64_t>(b)))};
}
inline FourBits operator+(FourBits a, uint64_t b) {
    return {_mm256_add_epi64(a.v, _mm256_set1_epi64x(static_cast<int64_t>(b)))};
}
inline FourBits operator<<(FourBits a, int n) {
    return {_mm256_slli_epi64(a.v, n)};
}
// A logical shift: zeros come in from the top even when the sign bit is set, as with uint64_t.
inline FourBits operator>>(FourBits a, int n) {
    return {_mm256_srli_epi64(a.v, n)};
}

// Four scalar loads: faster than a gather on many processors.
inline Four Gather(const double* table, FourBits index) {
    alignas(32) uint64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index.v);
    // _mm256_set_pd takes the highest lane first, hence the descending order. The indices are not
    // range-checked.
    return _mm256_set_pd(table[at[3]], table[at[2]], table[at[1]], table[at[0]]);
}

// Each lane's two values at table + 2 index (16-byte aligned): four loads and three shuffles.
inline void GatherPair(const double* table, FourBits index, Four& a, Four& b) {
    alignas(32) uint64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index.v);
    // These loads need 16-byte alignment, so table itself must have it; the factor 2 then keeps
    // every entry aligned.
    const __m128d p0 = _mm_load_pd(table + 2 * at[0]), p1 = _mm_load_pd(table + 2 * at[1]);
    const __m128d p2 = _mm_load_pd(table + 2 * at[2]), p3 = _mm_load_pd(table + 2 * at[3]);
    // Entries 0 and 2 share one register, 1 and 3 the other, because unpack works within 128-bit
    // halves. Pairing 0 with 1 instead would leave a's lanes in the order 0, 2, 1, 3.
    const __m256d p02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(p0), p2, 1);
    const __m256d p13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(p1), p3, 1);
    a = _mm256_unpacklo_pd(p02, p13);
    b = _mm256_unpackhi_pd(p02, p13);
}

// Each lane's four values at the 32-byte aligned row that lies offset bytes into table: four loads and a
// transpose.
inline void GatherRowAt(const double* table, FourBits offset, Four& a, Four& b, Four& c, Four& d) {
    alignas(32) uint64_t at[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), offset.v);
    // The offset counts bytes, not doubles, and must be a multiple of 32 for the aligned loads:
    // row 3 lies at offset 96.
    const char* base = reinterpret_cast<const char*>(table);
    const __m256d r0 = _mm256_load_pd(reinterpret_cast<const double*>(base + at[0]));
    const __m256d r1 = _mm256_load_pd(reinterpret_cast<const double*>(base + at[1]));
    const __m256d r2 = _mm256_load_pd(reinterpret_cast<const double*>(base + at[2]));
    const __m256d r3 = _mm256_load_pd(reinterpret_cast<const double*>(base + at[3]));
    // From rows a0 b0 c0 d0 and so on, t0 is a0 a1 c0 c1 and t2 is a2 a3 c2 c3. Below, 0x20 joins
    // their low halves into a and 0x31 their high halves into c; t1 and t3 give b and d likewise.
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    a = _mm256_permute2f128_pd(t0, t2, 0x20);
    b = _mm256_permute2f128_pd(t1, t3, 0x20);
    c = _mm256_permute2f128_pd(t0, t2, 0x31);
    d = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Two vectors of four lanes as one lane type: each operation is the four-lane one on both, side by side,
// so that the two chains of a kernel interleave and the processor overlaps them.
struct FourPair {
    Four a, b;
    FourPair() = default;
    FourPair(Four x, Four y) : a(x), b(y) {}
    explicit FourPair(double v) : a(v), b(v) {}
};

struct FourBitsPair {
    FourBits a, b;
};

struct FourMaskPair {
    FourMask a, b;
};

inline FourPair operator+(FourPair x, FourPair y) {
    return {x.a + y.a, x.b + y.b};
}
inline FourPair operator-(FourPair x, FourPair y) {
    return {x.a - y.a, x.b - y.b};
}
inline FourPair operator*(FourPair x, FourPair y) {
    return {x.a * y.a, x.b * y.b};
}
// NaN behaves as in the four-lane comparisons, since each half goes through those.
inline FourMaskPair operator<(FourPair x, FourPair y) {
    return {x.a < y.a, x.b < y.b};
}
inline FourMaskPair operator>(FourPair x, FourPair y) {
    return {x.a > y.a, x.b > y.b};
}
inline FourMaskPair operator==(FourPair x, FourPair y) {
    return {x.a == y.a, x.b == y.b};
}
inline FourMaskPair operator!=(FourPair x, FourPair y) {
    return {x.a != y.a, x.b != y.b};
}

inline FourPair Select(FourMaskPair condition, FourPair x, FourPair y) {
    return {Select(condition.a, x.a, y.a), Select(condition.b, x.b, y.b)};
}

inline FourBitsPair Bits(FourPair x) {
    return {Bits(x.a), Bits(x.b)};
}
inline FourPair FromBits(FourBitsPair x) {
    return {FromBits(x.a), FromBits(x.b)};
}
inline FourBitsPair operator&(FourBitsPair x, uint64_t y) {
    return {x.a & y, x.b & y};
}
inline FourBitsPair operator|(FourBitsPair x, uint64_t y) {
    return {x.a | y, x.b | y};
}
inline FourBitsPair operator|(FourBitsPair x, FourBitsPair y) {
    return {x.a | y.a, x.b | y.b};
}
inline FourBitsPair operator+(FourBitsPair x, FourBitsPair y) {
    return {x.a + y.a, x.b + y.b};
}
inline FourBitsPair operator^(FourBitsPair x, uint64_t y) {
    return {x.a ^ y, x.b ^ y};
}
inline FourBitsPair operator+(FourBitsPair x, uint64_t y) {
    return {x.a + y, x.b + y};
}
inline FourBitsPair operator<<(FourBitsPair x, int n) {
    return {x.a << n, x.b << n};
}
inline FourBitsPair operator>>(FourBitsPair x, int n) {
    return {x.a >> n, x.b >> n};
}

// The first four lanes of x and y are filled from index.a, the last four from index.b.
inline void GatherPair(const double* table, FourBitsPair index, FourPair& x, FourPair& y) {
    GatherPair(table, index.a, x.a, y.a);
    GatherPair(table, index.b, x.b, y.b);
}

inline void GatherRowAt(const double* table, FourBitsPair offset, FourPair& a, FourPair& b, FourPair& c, FourPair& d) {
    // The parameter names the column of the row and the member the half: b.a receives the second
    // value of each row for the first four lanes.
    GatherRowAt(table, offset.a, a.a, b.a, c.a, d.a);
    GatherRowAt(table, offset.b, a.b, b.b, c.b, d.b);
}

}  // namespace orvane::kernels
