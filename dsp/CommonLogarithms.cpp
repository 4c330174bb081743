/*
 * Sends runs of logarithms to the four-lane kernels when the build has them and
 * VectorKernelsAvailable() agrees, and otherwise to a scalar loop.
 */
#include "dsp/CommonLogarithms.h"

#include "dsp/LogarithmKernel.h"
#include "dsp/VectorKernels.h"

namespace orvane {

double CommonLogarithm(double x) {
    return kernels::CommonLogarithm(x);
}

void CommonLogarithms(const double* x, double* out, int count) {
#ifdef ORVANE_FOUR_LANES
    if (VectorKernelsAvailable()) return four_lanes::CommonLogarithms(x, out, count);
#endif
    // Reached also in builds without ORVANE_FOUR_LANES; a count of zero or less writes nothing.
    for (int i = 0; i < count; ++i) out[i] = kernels::CommonLogarithm(x[i]);
}

void FlooredLevels(const double* value, double floor, double skipBelow, double scale, double* level, int count) {
#ifdef ORVANE_FOUR_LANES
    if (VectorKernelsAvailable()) return four_lanes::FlooredLevels(value, floor, skipBelow, scale, level, count);
#endif
    // With scale 10, floor 1e-30 and skipBelow 0, a value of 0 is not skipped and gives about
    // -300.
    for (int i = 0; i < count; ++i) level[i] = kernels::FlooredLevel(value[i], floor, skipBelow, scale);
}

}  // namespace orvane
