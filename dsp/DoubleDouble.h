#pragma once
// Double-double arithmetic (an unevaluated sum hi + lo of two doubles, about 106 bits) for deriving the
// kernels' constants and tables at compile time. Products are split exactly (Dekker), with no fused
// multiply-add, so that every compiler and processor derives the same bits.

#include <bit>
#include <cstdint>

namespace orvane::double_double {

struct DD {
    double hi, lo;
};

constexpr DD Renormalised(double hi, double lo) {
    const double s = hi + lo;
    return {s, lo - (s - hi)};
}

constexpr DD Add(DD a, DD b) {
    const double s = a.hi + b.hi;
    const double bb = s - a.hi;
    const double e = (a.hi - (s - bb)) + (b.hi - bb);
    return Renormalised(s, e + a.lo + b.lo);
}

constexpr DD Negated(DD a) {
    return {-a.hi, -a.lo};
}

// a = hi + lo with hi holding the upper 26 significant bits (Veltkamp).
constexpr DD Split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a b = p + e exactly.
constexpr DD TwoProduct(double a, double b) {
    const double p = a * b;
    const DD x = Split(a);
    const DD y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr DD Multiply(DD a, DD b) {
    const DD p = TwoProduct(a.hi, b.hi);
    return Renormalised(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

constexpr DD Divide(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    const DD rest = Add(a, Negated(Multiply(b, DD{q1, 0.0})));
    const double q2 = rest.hi / b.hi;
    const DD rest2 = Add(rest, Negated(Multiply(b, DD{q2, 0.0})));
    return Add(Renormalised(q1, q2), DD{rest2.hi / b.hi, 0.0});
}

// exp(x) for |x| < 1 by its Taylor series; thirty terms leave a remainder below 2^-100.
constexpr DD Exp(DD x) {
    DD sum = {1.0, 0.0};
    DD term = {1.0, 0.0};
    for (int n = 1; n <= 30; ++n) {
        term = Divide(Multiply(term, x), DD{static_cast<double>(n), 0.0});
        sum = Add(sum, term);
    }
    return sum;
}

// ln(a) for 0.5 <= a <= 2 as 2 atanh(s), s = (a - 1) / (a + 1), |s| <= 1/3: forty odd terms leave a
// remainder below 2^-120.
constexpr DD Log(double a) {
    const DD s = Divide(DD{a - 1.0, 0.0}, Add(DD{a, 0.0}, DD{1.0, 0.0}));
    const DD s2 = Multiply(s, s);
    DD power = s;
    DD sum = {0.0, 0.0};
    for (int n = 1; n <= 79; n += 2) {
        sum = Add(sum, Divide(power, DD{static_cast<double>(n), 0.0}));
        power = Multiply(power, s2);
    }
    return Add(sum, sum);
}

constexpr DD kLn2 = Log(2.0);
// ln 10 = 3 ln 2 + ln 1.25.
constexpr DD kLn10 = Add(Multiply(kLn2, DD{3.0, 0.0}), Log(1.25));

// a with only its upper `bits` significant bits kept (truncated), for constants whose products with
// small integers must be exact.
constexpr double Truncated(double a, int bits) {
    const uint64_t drop = (uint64_t{1} << (52 - (bits - 1))) - 1;
    return std::bit_cast<double>(std::bit_cast<uint64_t>(a) & ~drop);
}

// c = hi + lo with hi of `bits` significant bits and lo the nearest double to the rest.
constexpr DD ShortHigh(DD c, int bits) {
    const double hi = Truncated(c.hi, bits);
    return {hi, (c.hi - hi) + c.lo};
}

}  // namespace orvane::double_double
