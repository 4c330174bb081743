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

// The two values at table + 2 index.
inline void GatherPair(const double* table, uint64_t index, double& a, double& b) {
    a = table[2 * index];
    b = table[2 * index + 1];
}

// The four values at table + 4 index.
inline void GatherRow(const double* table, uint64_t index, double& a, double& b, double& c, double& d) {
    a = table[4 * index];
    b = table[4 * index + 1];
    c = table[4 * index + 2];
    d = table[4 * index + 3];
}

inline double Select(bool condition, double a, double b) {
    return condition ? a : b;
}

}  // namespace orvane::kernels
