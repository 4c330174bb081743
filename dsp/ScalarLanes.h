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

// The four values of the row that lies offset bytes into table (a multiple of 32).
inline void GatherRowAt(const double* table, uint64_t offset, double& a, double& b, double& c, double& d) {
    const double* row = table + offset / sizeof(double);
    a = row[0];
    b = row[1];
    c = row[2];
    d = row[3];
}

inline double Select(bool condition, double a, double b) {
    return condition ? a : b;
}

}  // namespace orvane::kernels
