#pragma once
// Inputs for the kernels' tests and sweeps: random values over the ranges the compressor feeds each
// kernel (and the whole range it answers), and the special and edge inputs.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace orvane_test {

enum class EKernel { PowerOfTen, Exponential, CommonLogarithm };

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// count random inputs: a third over what the compressor feeds the kernel, a third over every binade
// of both signs (every binade of positive values for the logarithm), a third over the range where
// the result is a finite nonzero double.
inline std::vector<double> RandomInputs(EKernel kernel, int count, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> binade(-1074, 10), positiveBinade(-1074, 1023);
    std::vector<double> v;
    v.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double u = unit(rng);
        const int part = i % 3;
        double x = 0.0;
        switch (kernel) {
            case EKernel::PowerOfTen:
                // Gains -reduction/20 down to a few hundred dB, level-match and output gains.
                if (part == 0) x = -15.0 + 16.2 * u;
                if (part == 1) x = std::ldexp(2.0 * u - 1.0, binade(rng));
                if (part == 2) x = -324.0 + (308.2 + 324.0) * u;
                break;
            case EKernel::Exponential: {
                // -1 / (rate x time) and -2 pi f / rate for 8 kHz..768 kHz and 10 us..30 s.
                const double fs = 8000.0 * std::pow(96.0, unit(rng));
                if (part == 0) x = i % 2 ? -1.0 / (fs * 1e-5 * std::pow(3e6, u)) : -6.283185307179586 * 2000 * u / fs;
                if (part == 1) x = std::ldexp(2.0 * u - 1.0, binade(rng));
                if (part == 2) x = -745.0 + (709.7 + 745.0) * u;
                break;
            }
            case EKernel::CommonLogarithm:
                // Mean squares from 1e-30 and peaks from 1e-15 up, power ratios; values beside 1.
                if (part == 0) x = std::pow(10.0, -30.0 + 54.0 * u);
                if (part == 1) x = std::ldexp(1.0 + u, positiveBinade(rng));
                if (part == 2) x = 1.0 + std::ldexp(2.0 * u - 1.0, -6 - static_cast<int>(40 * unit(rng)));
                break;
        }
        v.push_back(x);
    }
    return v;
}

// The special inputs (+-0, subnormals, +-inf, NaN, range ends) and edges: exact results, table points
// and their neighbours, interval edges.
inline std::vector<double> EdgeInputs(EKernel kernel) {
    std::vector<double> v = {0.0,
                             -0.0,
                             kInf,
                             -kInf,
                             kNaN,
                             -kNaN,
                             5e-324,
                             -5e-324,
                             1e-310,
                             -1e-310,
                             0x1p-1022,
                             -0x1p-1022,
                             1.0,
                             -1.0,
                             2.0,
                             0.5,
                             1e-300,
                             -1e-300,
                             1e-17,
                             -1e-17,
                             1e-16,
                             -1e-16,
                             1e300,
                             -1e300,
                             0.1,
                             10.0,
                             1e-30,
                             1e-15,
                             0x1.fffffffffffffp1023,
                             -0x1.fffffffffffffp1023};
    auto withNeighbours = [&v](double x) {
        v.push_back(x), v.push_back(std::nextafter(x, -kInf)), v.push_back(std::nextafter(x, kInf));
    };
    switch (kernel) {
        case EKernel::PowerOfTen:
            for (double x : {308.0, 308.25, 308.2547155599167, 308.3, -307.0, -307.65, -308.0, -323.0, -323.3, -323.306,
                             -323.31, -324.0, -330.0, -400.0, 310.0, 400.0})
                withNeighbours(x);
            for (int k = -330; k <= 310; ++k) withNeighbours(k), withNeighbours(k + 0.5);
            for (int k = -4096; k <= 4096; ++k) withNeighbours(k * std::log10(2.0) / 128);
            break;
        case EKernel::Exponential:
            for (double x : {709.0, 709.78, 709.782712893384, 709.79, 710.0, -708.0, -708.4, -708.39641853226, -709.0,
                             -744.0, -744.44, -745.0, -745.13321910194, -745.2, -746.0, -800.0, 800.0})
                withNeighbours(x);
            for (int k = -4096; k <= 4096; ++k) withNeighbours(k * std::log(2.0) / 128);
            break;
        case EKernel::CommonLogarithm:
            for (int k = -1074; k <= 1023; ++k) withNeighbours(std::ldexp(1.0, k));
            for (int k = -323; k <= 308; ++k) withNeighbours(std::pow(10.0, k));
            for (int j = 0; j <= 256; ++j) withNeighbours(0.5 + j / 256.0), withNeighbours(1.0 + j / 128.0);
            break;
    }
    return v;
}

}  // namespace orvane_test
