#pragma once
// Where the signal path's four-lane kernels (PowersOfTen, CommonLogarithms) run: an x86-64 processor
// with AVX2 and FMA, and glibc, whose pow and log error bounds the kernels rely on to give its results
// bit for bit. Elsewhere the kernels make one scalar call per value.

#include <cstdint>  // defines __GLIBC__ where the C library is glibc

#if defined(__x86_64__) && defined(__GLIBC__)
#define ORVANE_VECTOR_KERNELS 1
#endif

namespace orvane {

bool VectorKernelsAvailable();

}  // namespace orvane
