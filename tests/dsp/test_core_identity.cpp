// The optimised core against the plain frame-by-frame reference (reference_core.h), bit for bit: outputs,
// meters and every state field, over long runs at sample rates from 44.1 to 192 kHz, with settings and
// automation patterns that keep every control moving, settling, jumping and being written from outside.
// Recorded hashes of the outputs tie both to the same bits on every platform and path.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "dsp_test_support.h"
#include "reference_core.h"

namespace {

using namespace orvane_test;
using C = orvane::CompressorCore;
using orvane::FrameMeters;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

enum class EAutomation {
    None,         // targets set once; the controls glide from the defaults and settle
    OneControl,   // now and then one control jumps
    AllControls,  // now and then every control jumps at once
    Constant,     // every control jumps at the start of almost every span
    External,     // smoothed values, rate and smoothing factors written from outside, non-finite targets
};

struct Scenario {
    const char* name;
    double fs;
    int channels;
    EAutomation automation;
    bool flushToZero;
    uint64_t seed;
};

// Rounds towards the parameter grid now and then, so that exact values (0, 1, whole dB) occur.
double Pick(Noise& rng, double lo, double hi) {
    const double u = 0.5 * (rng.Next() + 1);
    const double v = lo + (hi - lo) * u;
    return rng.Next() > 0.3 ? v : std::round(v);
}

double RandomTarget(Noise& rng, int slot) {
    switch (slot) {
        case C::kCtlThreshold:
            return Pick(rng, -60, 0);
        case C::kCtlRatio:
            return Pick(rng, 1, 20);
        case C::kCtlAttack:
            return Pick(rng, 0.1, 100);
        case C::kCtlRelease:
            return Pick(rng, 10, 2000);
        case C::kCtlKnee:
            return rng.Next() > 0.7 ? 0.0 : Pick(rng, 0, 24);
        case C::kCtlDetectorHpf:
            return Pick(rng, 20, 500);
        case C::kCtlStereoLink:
            return Pick(rng, 0, 1);
        case C::kCtlMix:
            return Pick(rng, 0, 1);
        case C::kCtlOutput:
            return Pick(rng, -24, 24);
        default:
            return rng.Next() > 0 ? 1.0 : 0.0;  // mode and the switches
    }
}

// A deterministic stereo signal in segments: noise and sines over a wide range of levels, exact
// silence, subnormals, and rare non-finite or huge samples.
class Signal {
public:
    explicit Signal(uint64_t seed) { rng.state ^= seed; }

    void Next(double x[2]) {
        if (left-- <= 0) NewSegment();
        ++k;
        switch (kind) {
            case 0:
                x[0] = level * rng.Next(), x[1] = level * rng.Next();
                break;
            case 1:
                x[0] = Sine(level, hz, 48000, k), x[1] = Sine(level * 0.5, hz * 1.5, 48000, k);
                break;
            case 2:
                x[0] = x[1] = 0.0;
                break;
            case 3:
                x[0] = 1e-310 * rng.Next(), x[1] = 4e-320;
                break;
            default: {
                const double burst = (k % 4800) < 400 ? 1.0 : 0.02;
                x[0] = level * burst * rng.Next(), x[1] = level * burst * Sine(1, hz, 48000, k);
            }
        }
        if (rng.Next() > 0.9995) {
            const double odd[] = {kNaN, kInf, -kInf, 1e15, -3e13};
            x[k & 1] = odd[static_cast<int>(2.5 * (rng.Next() + 1)) % 5];
        }
    }

private:
    void NewSegment() {
        left = 200 + static_cast<int>(12000 * 0.5 * (rng.Next() + 1));
        kind = static_cast<int>(2.5 * (rng.Next() + 1)) % 5;
        level = orvane::PowerOfTen(3 * rng.Next() - 2.5);  // -110 .. +10 dB
        hz = 30 + 3000 * 0.5 * (rng.Next() + 1);
    }

    Noise rng;
    int left = 0, kind = 0;
    int64_t k = 0;
    double level = 0, hz = 0;
};

bool SameBits(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

struct Fnv {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(const void* p, size_t size) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
};

struct FlushToZero {
#if defined(__x86_64__)
    explicit FlushToZero(bool on) : saved(_mm_getcsr()) {
        if (on) _mm_setcsr(saved | 0x8040);
    }
    ~FlushToZero() {
        _mm_setcsr(saved);
    }
    unsigned saved;
#elif defined(__aarch64__)
    // FPCR.FZ: subnormal inputs and results are taken as zero, as with x86's FTZ and DAZ.
    explicit FlushToZero(bool on) {
        asm volatile("mrs %0, fpcr" : "=r"(saved));
        if (on) asm volatile("msr fpcr, %0" : : "r"(saved | (uint64_t{1} << 24)));
    }
    ~FlushToZero() {
        asm volatile("msr fpcr, %0" : : "r"(saved));
    }
    uint64_t saved;
#else
    explicit FlushToZero(bool) {}
#endif
};

// Applies a scenario's automation between spans to both cores alike; returns a description of what
// was done for failure messages.
class Automator {
public:
    explicit Automator(const Scenario& s) : s(s) { rng.state ^= s.seed * 0x9E3779B97F4A7C15ull; }

    void Start(C& a, C& b) {
        for (C* core : {&a, &b}) Prepare(*core, s.fs);
        for (int i = 0; i < C::kNumControls; ++i) {
            const double v = RandomTarget(rng, i);
            for (C* core : {&a, &b}) core->SetTarget(Slot(i), v);
        }
        if (s.automation == EAutomation::None) {
            for (C* core : {&a, &b}) core->SetTarget(C::kCtlActive, 1.0), core->SetTarget(C::kCtlLevelMatch, 1.0);
        }
    }

    void BetweenSpans(C& a, C& b) {
        const double u = 0.5 * (rng.Next() + 1);
        switch (s.automation) {
            case EAutomation::None:
                break;
            case EAutomation::OneControl:
                if (u < 0.02) {
                    const int slot = static_cast<int>(6.5 * (rng.Next() + 1)) % C::kNumControls;
                    const double v = RandomTarget(rng, slot);
                    for (C* core : {&a, &b}) core->SetTarget(Slot(slot), v);
                }
                break;
            case EAutomation::AllControls:
                if (u < 0.01) SetAll(a, b);
                break;
            case EAutomation::Constant:
                if (u < 0.9) SetAll(a, b);
                break;
            case EAutomation::External:
                if (u < 0.003) {
                    // What the block processor does on activation at a new rate.
                    const double rates[] = {44100, 48000, 96000, 192000, 22050};
                    const double fs = rates[static_cast<int>(2.5 * (rng.Next() + 1)) % 5];
                    const bool reset = rng.Next() > 0;
                    for (C* core : {&a, &b}) {
                        core->SetSampleRate(fs);
                        if (reset) core->Reset();
                    }
                } else if (u < 0.01) {
                    for (C* core : {&a, &b}) core->SetNow(C::kCtlDelta, 0.0);  // an offline render
                } else if (u < 0.02) {
                    const int slot = static_cast<int>(6.5 * (rng.Next() + 1)) % C::kNumControls;
                    const double odd[] = {kNaN, kInf, -kInf};
                    const double v = odd[static_cast<int>(1.5 * (rng.Next() + 1)) % 3];
                    for (C* core : {&a, &b}) core->SetTarget(Slot(slot), v);
                } else if (u < 0.03) {
                    const int slot = static_cast<int>(6.5 * (rng.Next() + 1)) % C::kNumControls;
                    const double v = RandomTarget(rng, slot);
                    const bool jump = rng.Next() > 0;  // a jump without smoothing
                    for (C* core : {&a, &b}) jump ? core->SetNow(Slot(slot), v) : core->SetTarget(Slot(slot), v);
                }
                break;
        }
    }

    // A span length: mostly long spans as the block processor makes them, sometimes short ones.
    int SpanLength() {
        const double u = 0.5 * (rng.Next() + 1);
        if (u < 0.6) return C::kMaxSpan;
        return 1 + static_cast<int>(u * 1e6) % C::kMaxSpan;
    }

    bool UseFrameCall() { return rng.Next() > 0.95; }

private:
    void SetAll(C& a, C& b) {
        for (int i = 0; i < C::kNumControls; ++i) {
            const double v = RandomTarget(rng, i);
            for (C* core : {&a, &b}) core->SetTarget(Slot(i), v);
        }
    }

    const Scenario& s;
    Noise rng;
};

constexpr int64_t kFrames = 1 << 19;

const Scenario kScenarios[] = {
    {"Settling48k", 48000, 2, EAutomation::None, false, 1},
    {"Settling44k1Mono", 44100, 1, EAutomation::None, false, 2},
    {"OneControl44k1", 44100, 2, EAutomation::OneControl, true, 3},
    {"OneControl96k", 96000, 2, EAutomation::OneControl, false, 4},
    {"AllControls48k", 48000, 2, EAutomation::AllControls, true, 5},
    {"AllControls88k2", 88200, 2, EAutomation::AllControls, false, 6},
    {"AllControls192kMono", 192000, 1, EAutomation::AllControls, true, 7},
    {"Constant48k", 48000, 2, EAutomation::Constant, true, 8},
    {"Constant192k", 192000, 2, EAutomation::Constant, false, 9},
    {"External48k", 48000, 2, EAutomation::External, true, 10},
    {"External176k4", 176400, 2, EAutomation::External, false, 11},
    {"ChannelCountZero48k", 48000, 0, EAutomation::OneControl, true, 12},
};

// Output and meter hashes of each scenario: the same on every platform (the aarch64 and Windows
// builds run this test too).
const uint64_t kRecordedHashes[] = {
    0xbef3be3a3874cf71ull, 0x5f00decab856a793ull, 0x451e7b40f89ed998ull, 0xa6fff914a5024f03ull,
    0x14b61d9bbf87aaceull, 0x13d2e2beb8808621ull, 0xc00d4b92342a9e3aull, 0x10f717f9b1ad84b1ull,
    0x8181d67d7fc2d2bdull, 0xebe825b7b90745b3ull, 0x8ab4e2b6faf9c816ull, 0x5b923abd7f0b7cb3ull,
};

using Path = C::EVectorPath;

class CoreMatchesReference : public ::testing::TestWithParam<std::tuple<int, Path>> {};

TEST_P(CoreMatchesReference, BitForBitOverLongAutomatedRuns) {
    const auto [index, path] = GetParam();
    if (!C::Supports(path)) GTEST_SKIP() << "this processor lacks the instruction set";
    const Scenario& s = kScenarios[index];
    FlushToZero ftz(s.flushToZero);
    C fast, reference;
    fast.UseVectorPath(path);
    Automator automation(s);
    automation.Start(fast, reference);
    Signal signal(s.seed);
    Fnv fastHash, referenceHash;
    double in[2][C::kMaxSpan], out[2][C::kMaxSpan], refOut[2][C::kMaxSpan];
    FrameMeters meters[C::kMaxSpan], refMeters[C::kMaxSpan];
    const int n = s.channels < 1 ? 1 : s.channels;

    for (int64_t k = 0; k < kFrames;) {
        automation.BetweenSpans(fast, reference);
        const int count = automation.SpanLength();
        for (int f = 0; f < count; ++f) {
            double x[2];
            signal.Next(x);
            in[0][f] = x[0], in[1][f] = x[1];
        }
        std::memset(out, 0, sizeof out);
        std::memset(refOut, 0, sizeof refOut);
        if (automation.UseFrameCall()) {
            for (int f = 0; f < count; ++f) {
                double i2[2] = {in[0][f], in[1][f]}, o2[2] = {0, 0};
                meters[f] = fast.ProcessFrame(i2, o2, s.channels);
                out[0][f] = o2[0], out[1][f] = o2[1];
            }
        } else {
            const double* ip[2] = {in[0], in[1]};
            double* op[2] = {out[0], out[1]};
            fast.ProcessSpan(ip, op, s.channels, count, meters);
        }
        for (int f = 0; f < count; ++f) {
            double i2[2] = {in[0][f], in[1][f]}, o2[2] = {0, 0};
            refMeters[f] = ReferenceFrame(reference, i2, o2, s.channels);
            refOut[0][f] = o2[0], refOut[1][f] = o2[1];
        }
        for (int c = 0; c < n; ++c) {
            ASSERT_TRUE(SameBits(out[c], refOut[c], sizeof(double) * count)) << s.name << " frame " << k << " ch " << c;
            fastHash.Add(out[c], sizeof(double) * count);
            referenceHash.Add(refOut[c], sizeof(double) * count);
        }
        ASSERT_TRUE(SameBits(meters, refMeters, sizeof(FrameMeters) * count)) << s.name << " frame " << k;
        ASSERT_TRUE(SameState(fast.Export(), reference.Export())) << s.name << " frame " << k;
        fastHash.Add(meters, sizeof(FrameMeters) * count);
        referenceHash.Add(refMeters, sizeof(FrameMeters) * count);
        k += count;
    }
    EXPECT_EQ(fastHash.h, referenceHash.h);

    // The same bits on every processor, compiler and operating system.
    EXPECT_EQ(referenceHash.h, kRecordedHashes[index]) << s.name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CoreMatchesReference,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kScenarios))),
                                            ::testing::Values(Path::Baseline, Path::Avx2)),
                         [](const auto& info) {
                             return std::string(kScenarios[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == Path::Avx2 ? "_Avx2" : "_Baseline");
                         });

}  // namespace
