#include "dsp/Exponentials.h"

#include "dsp/ExponentialKernel.h"
#include "dsp/VectorKernels.h"

namespace orvane {

double Exponential(double x) {
    return kernels::Exp(x);
}

double PowerOfTen(double v) {
    return kernels::PowerOfTen(v);
}

void PowersOfTen(const double* v, double* out, int count) {
#ifdef ORVANE_FOUR_LANES
    if (VectorKernelsAvailable()) return four_lanes::PowersOfTen(v, out, count);
#endif
    for (int i = 0; i < count; ++i) out[i] = kernels::PowerOfTen(v[i]);
}

void Exponentials(const double* x, double* out, int count) {
#ifdef ORVANE_FOUR_LANES
    if (VectorKernelsAvailable()) return four_lanes::Exponentials(x, out, count);
#endif
    for (int i = 0; i < count; ++i) out[i] = kernels::Exp(x[i]);
}

}  // namespace orvane
