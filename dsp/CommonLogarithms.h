#pragma once
// log10(x) for a run of values, four at a time, giving the platform's own std::log10 bit for bit.
//
// glibc takes log10(x) for x = 2^y m (m in [1, 2), or in [0.5, 1) with y one higher when x < 1) as
// (y log10(2)lo + ln(m) / ln(10)) + y log10(2)hi, in that order, with its own ln(m), which it documents
// to stay within 0.52 ulp. Each lane computes ln(m) to about 2^-67 in double-double arithmetic and
// rounds it to the nearest double, which is glibc's ln(m) unless ln(m) lies within 0.025 ulp of the
// midpoint between two doubles; then it composes log10 the same way. Lanes that close (about one in
// twenty), and lanes the kernel does not take (x not a positive normal number), take the scalar call.
// Where the kernel runs: VectorKernelsAvailable().

namespace orvane {

// out[i] = std::log10(x[i]) for 0 <= i < count, bit for bit; x and out may be the same array. Returns
// how many values took the scalar call.
int CommonLogarithms(const double* x, double* out, int count);

namespace common_logarithms_detail {
// For the mantissa intervals [1 + j/128, 1 + (j+1)/128) (entries 0..127) and [0.5 + j/256,
// 0.5 + (j+1)/256) (entries 128..255): invc, 1/c rounded for the interval's centre c (1 for the two
// intervals beside 1), and -ln(invc) as hi + lo.
struct TableEntry {
    double invc, logHi, logLo;
};
const TableEntry* Table();
}  // namespace common_logarithms_detail

}  // namespace orvane
