/*
 * Chooses a kernel form for e^x and 10^v. One value takes the ordinary or the general form by its
 * range; a run goes whole to the four-lane code when VectorKernelsAvailable(), otherwise through
 * the scalar functions element by element.
 */
#include "dsp/Exponentials.h"

#include "dsp/ExponentialKernel.h"
#include "dsp/VectorKernels.h"

namespace orvane {

// The ordinary forms give the same bits where they apply, with less work.
double Exponential(double x) {
    // Both comparisons are false for NaN, which thus reaches the general form and its final
    // Select.
    if (x >= -kernels::kOrdinaryExpBound && x <= kernels::kOrdinaryExpBound) return kernels::Exp<double, true>(x);
    return kernels::Exp(x);
}

double PowerOfTen(double v) {
    if (v >= -kernels::kOrdinaryPowerOfTenBound && v <= kernels::kOrdinaryPowerOfTenBound)
        return kernels::PowerOfTen<double, true>(v);
    return kernels::PowerOfTen(v);
}

void PowersOfTen(const double* v, double* out, int count) {
#ifdef ORVANE_FOUR_LANES
    if (VectorKernelsAvailable()) return four_lanes::PowersOfTen(v, out, count);
#endif
    for (int i = 0; i < count; ++i) out[i] = PowerOfTen(v[i]);
}

void Exponentials(const double* x, double* out, int count) {
#ifdef ORVANE_FOUR_LANES
    if (VectorKernelsAvailable()) return four_lanes::Exponentials(x, out, count);
#endif
    for (int i = 0; i < count; ++i) out[i] = Exponential(x[i]);
}

}  // namespace orvane
