#pragma once
// Shared helpers of the dsp tests: a core prepared for a sample rate the way
// the block processor prepares it, deterministic test signals and small
// runners.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/CompressorCore.h"
#include "dsp/Exponentials.h"

namespace orvane_test {

using orvane::CompressorCore;
using orvane::FrameMeters;

constexpr double kPi = 3.14159265358979323846;

// The block processor's preparation for a sample rate.
inline void Prepare(CompressorCore& core, double fs) {
    core.SetSampleRate(fs);
    core.Reset();
}

// A control slot of a loop over all of them.
inline CompressorCore::EControl Slot(int i) {
    return static_cast<CompressorCore::EControl>(i);
}

// Two core states are the same bit for bit, field by field (a NaN equals the same NaN).
inline bool SameState(const CompressorCore::State& a, const CompressorCore::State& b) {
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return same(a.channels, b.channels) && same(a.target, b.target) && same(a.smoothed, b.smoothed) &&
           same(a.sampleRate, b.sampleRate) && same(a.smoothingCoeff, b.smoothingCoeff) &&
           same(a.rampStep, b.rampStep) && same(a.dryPower, b.dryPower) && same(a.wetPower, b.wetPower) &&
           same(a.gatePower, b.gatePower) && same(a.matchDb, b.matchDb);
}

// Deterministic uniform noise in [-1, 1).
struct Noise {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    double Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
};

// sin(x) from the basic operations alone (x reduced to [-pi, pi], then Taylor's series to x^23), so
// that test signals are the same bits on every platform; within a few ulps of sin(x) for |x| < 1e6.
inline double PortableSine(double x) {
    const double turns = std::floor(x / (2 * kPi) + 0.5);
    const double r = x - turns * (2 * kPi);
    const double r2 = r * r;
    double sum = 0.0;
    for (int n = 23; n >= 3; n -= 2) sum = (sum + 1.0) * (-r2 / (n * (n - 1)));
    return r + r * sum;
}

inline double Sine(double amplitude, double hz, double fs, int64_t frame) {
    return amplitude * PortableSine(2 * kPi * hz * static_cast<double>(frame) / fs);
}

inline double DbToLinear(double db) {
    return orvane::PowerOfTen(db / 20.0);
}

// Runs `frames` frames of a stereo sine (same on both channels) and returns
// the last frame's meters.
inline FrameMeters RunSine(CompressorCore& core, double amplitude, double hz, int64_t start, int64_t frames,
                           int numChannels = 2) {
    FrameMeters m{};
    double in[2], out[2];
    for (int64_t k = 0; k < frames; ++k) {
        in[0] = in[1] = Sine(amplitude, hz, core.SampleRate(), start + k);
        m = core.ProcessFrame(in, out, numChannels);
    }
    return m;
}

}  // namespace orvane_test
