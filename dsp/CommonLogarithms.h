#pragma once
// log10(x) of the signal path: our own kernel (dsp/LogarithmKernel.h), within one ulp of the correctly
// rounded result, with the C library's answers for +-0, negative values, +inf and NaN. The runs go four
// at a time where VectorKernelsAvailable(), one at a time elsewhere: the same bits.

namespace orvane {

double CommonLogarithm(double x);

// out[i] = CommonLogarithm(x[i]) for 0 <= i < count; x and out may be the same array.
void CommonLogarithms(const double* x, double* out, int count);

// level[i] = scale CommonLogarithm(max(value[i], floor)), or -inf where value[i] < skipBelow, for
// 0 <= i < count; floor is a positive normal number. Vectors whose values are all below skipBelow take
// no logarithm.
void FlooredLevels(const double* value, double floor, double skipBelow, double scale, double* level, int count);

}  // namespace orvane
