#pragma once
// Double-double arithmetic (an unevaluated sum hi + lo of two doubles, about 106 bits) for building the
// signal-path kernels' tables once, at load time. Not for the audio thread's inner loops.

#include <cmath>

namespace orvane::double_double {

struct DD {
    double hi, lo;
};

inline DD Renormalised(double hi, double lo) {
    const double s = hi + lo;
    return {s, lo - (s - hi)};
}

inline DD Add(DD a, DD b) {
    const double s = a.hi + b.hi;
    const double bb = s - a.hi;
    const double e = (a.hi - (s - bb)) + (b.hi - bb);
    return Renormalised(s, e + a.lo + b.lo);
}

inline DD Negated(DD a) {
    return {-a.hi, -a.lo};
}

inline DD Multiply(DD a, DD b) {
    const double p = a.hi * b.hi;
    const double e = std::fma(a.hi, b.hi, -p);
    return Renormalised(p, e + (a.hi * b.lo + a.lo * b.hi));
}

inline DD Divide(DD a, double n) {
    const double q = a.hi / n;
    const double r = std::fma(-q, n, a.hi);
    return Renormalised(q, (r + a.lo) / n);
}

inline DD Divide(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    const DD rest = Add(a, Negated(Multiply(b, DD{q1, 0.0})));
    const double q2 = rest.hi / b.hi;
    const DD rest2 = Add(rest, Negated(Multiply(b, DD{q2, 0.0})));
    return Add(Renormalised(q1, q2), DD{rest2.hi / b.hi, 0.0});
}

// exp(x) for |x| < 1 by its Taylor series; thirty terms leave a remainder below 2^-100.
inline DD Exp(DD x) {
    DD sum = {1.0, 0.0};
    DD term = {1.0, 0.0};
    for (int n = 1; n <= 30; ++n) {
        term = Divide(Multiply(term, x), n);
        sum = Add(sum, term);
    }
    return sum;
}

// ln(a) for 0.5 <= a <= 2 as 2 atanh(s), s = (a - 1) / (a + 1), |s| <= 1/3: forty odd terms leave a
// remainder below 2^-120.
inline DD Log(double a) {
    const DD s = Divide(DD{a - 1.0, 0.0}, Add(DD{a, 0.0}, DD{1.0, 0.0}));
    const DD s2 = Multiply(s, s);
    DD power = s;
    DD sum = {0.0, 0.0};
    for (int n = 1; n <= 79; n += 2) {
        sum = Add(sum, Divide(power, n));
        power = Multiply(power, s2);
    }
    return Add(sum, sum);
}

}  // namespace orvane::double_double
