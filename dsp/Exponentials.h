#pragma once
// 10^v and e^x for a run of arguments, four at a time, giving the platform's own std::pow(10, v) and
// std::exp(x) bit for bit.
//
// Each lane computes the power to about 2^-66 relative in double-double arithmetic and rounds it to
// the nearest double. That is the platform's result too unless the power lies within a sliver of the
// midpoint between two doubles: glibc documents its pow to stay within 0.54 ulp of the exact value and
// its exp within less, so either can only round the other way where the exact value is closer than
// 0.04 ulp to a midpoint. Lanes that close (about one in twelve), and lanes outside the kernel's range,
// are answered by the scalar call. Where the kernel runs: VectorKernelsAvailable().

namespace orvane {

// out[i] = PowerOfTen(v[i]) for 0 <= i < count, bit for bit; v and out may be the same array. Returns
// how many exponents took the scalar call.
int PowersOfTen(const double* v, double* out, int count);

// out[i] = std::exp(x[i]) for 0 <= i < count, likewise.
int Exponentials(const double* x, double* out, int count);

namespace exponentials_detail {
// 2^(i/128) for 0 <= i < 128 as an unevaluated sum hi + lo, |lo| <= ulp(hi) / 2.
struct TableEntry {
    double hi, lo;
};
const TableEntry* Table();
}  // namespace exponentials_detail

}  // namespace orvane
