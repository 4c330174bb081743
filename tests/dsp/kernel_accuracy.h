#pragma once
// Correctly rounded results by MPFR for the kernels' tests and sweeps, and distances in ulps.

#include <mpfr.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernel_samples.h"

namespace orvane_test {

// The correctly rounded double of each kernel's function, subnormals included.
class CorrectlyRounded {
public:
    CorrectlyRounded() {
        mpfr_init2(x, 53);
        mpfr_init2(y, 53);
    }
    ~CorrectlyRounded() {
        mpfr_clear(x);
        mpfr_clear(y);
    }
    CorrectlyRounded(const CorrectlyRounded&) = delete;
    CorrectlyRounded& operator=(const CorrectlyRounded&) = delete;

    double operator()(EKernel kernel, double a) {
        // The double format's exponent range, for this call only.
        const mpfr_exp_t emin = mpfr_get_emin(), emax = mpfr_get_emax();
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        mpfr_set_d(x, a, MPFR_RNDN);
        int t = 0;
        switch (kernel) {
            case EKernel::PowerOfTen:
                t = mpfr_exp10(y, x, MPFR_RNDN);
                break;
            case EKernel::Exponential:
                t = mpfr_exp(y, x, MPFR_RNDN);
                break;
            case EKernel::CommonLogarithm:
                t = mpfr_log10(y, x, MPFR_RNDN);
                break;
        }
        mpfr_subnormalize(y, t, MPFR_RNDN);
        const double result = mpfr_get_d(y, MPFR_RNDN);
        mpfr_set_emin(emin);
        mpfr_set_emax(emax);
        return result;
    }

private:
    mpfr_t x, y;
};

// How many doubles apart a and b are (0 for two NaNs, or for +0 and -0; huge if only one is NaN).
inline int64_t UlpsApart(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
    auto ordered = [](double v) {
        const int64_t bits = std::bit_cast<int64_t>(v);
        return bits < 0 ? INT64_MIN - bits : bits;
    };
    const int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// |got - exact| in ulps of the exact value's binade (the subnormal spacing below the normal range),
// the exact value to 160 bits.
class UlpError {
public:
    UlpError() {
        mpfr_init2(x, 53);
        mpfr_init2(exact, 160);
        mpfr_init2(diff, 160);
    }
    ~UlpError() {
        mpfr_clear(x);
        mpfr_clear(exact);
        mpfr_clear(diff);
    }
    UlpError(const UlpError&) = delete;
    UlpError& operator=(const UlpError&) = delete;

    // NaN where either side is not finite.
    double operator()(EKernel kernel, double a, double got) {
        mpfr_set_d(x, a, MPFR_RNDN);
        switch (kernel) {
            case EKernel::PowerOfTen:
                mpfr_exp10(exact, x, MPFR_RNDN);
                break;
            case EKernel::Exponential:
                mpfr_exp(exact, x, MPFR_RNDN);
                break;
            case EKernel::CommonLogarithm:
                mpfr_log10(exact, x, MPFR_RNDN);
                break;
        }
        if (!mpfr_number_p(exact) || !std::isfinite(got)) return NAN;
        if (mpfr_zero_p(exact)) return got == 0.0 ? 0.0 : NAN;
        mpfr_sub_d(diff, exact, got, MPFR_RNDN);
        const long e = mpfr_get_exp(exact);  // exact = f 2^e, f in [0.5, 1)
        mpfr_mul_2si(diff, diff, -std::max(e - 53, -1074L), MPFR_RNDN);
        return std::fabs(mpfr_get_d(diff, MPFR_RNDN));
    }

private:
    mpfr_t x, exact, diff;
};

}  // namespace orvane_test
