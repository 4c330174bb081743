#pragma once
// Where the runs of the signal path's kernels (PowersOfTen, Exponentials, CommonLogarithms) go four
// at a time: x86-64 processors with AVX2. The four-lane kernels give the scalar kernels' bits.

#if defined(__x86_64__)
#define ORVANE_FOUR_LANES 1
#endif

namespace orvane {

bool VectorKernelsAvailable();

#ifdef ORVANE_FOUR_LANES
namespace four_lanes {
// The four-lane runs (dsp/FourLaneKernels.cpp); only where VectorKernelsAvailable().
void PowersOfTen(const double* v, double* out, int count);
void Exponentials(const double* x, double* out, int count);
void CommonLogarithms(const double* x, double* out, int count);
void FlooredLevels(const double* value, double floor, double skipBelow, double scale, double* level, int count);
}  // namespace four_lanes
#endif

}  // namespace orvane
