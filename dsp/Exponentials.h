#pragma once
// e^x and 10^v of the signal path: our own kernels (dsp/ExponentialKernel.h), within one ulp of the
// correctly rounded result, with the C library's answers for +-0, +-inf, NaN and beyond the range.
// The runs go four at a time where VectorKernelsAvailable(), one at a time elsewhere: the same bits.

namespace orvane {

double Exponential(double x);
double PowerOfTen(double v);

// out[i] = PowerOfTen(v[i]) for 0 <= i < count; v and out may be the same array.
void PowersOfTen(const double* v, double* out, int count);

// out[i] = Exponential(x[i]) for 0 <= i < count, likewise.
void Exponentials(const double* x, double* out, int count);

}  // namespace orvane
