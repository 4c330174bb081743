#pragma once
// A double as the lane type of the kernels (dsp/ExponentialKernel.h, dsp/LogarithmKernel.h): its bits
// as an unsigned 64-bit integer, a comparison's result as a bool.

#include <bit>
#include <cstdint>

namespace orvane::kernels {

inline uint64_t Bits(double a) {
    return std::bit_cast<uint64_t>(a);
}

inline double FromBits(uint64_t a) {
    return std::bit_cast<double>(a);
}

inline double Gather(const double* table, uint64_t index) {
    return table[index];
}

inline double Select(bool condition, double a, double b) {
    return condition ? a : b;
}

}  // namespace orvane::kernels
