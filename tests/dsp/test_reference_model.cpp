// Bit-exact comparison of CompressorCore with the monolithic reference
// transcription, across signals, parameter sweeps, sample rates and channel
// counts. Any change to the core's arithmetic order shows up here. And the
// distance of the core from the same transcription through the C library's
// functions: the core's own kernels change the sound by no more than rounding.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "dsp_test_support.h"
#include "reference_model.h"

namespace {

using namespace orvane_test;
using C = orvane::CompressorCore;

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

struct Scenario {
    const char* name;
    double fs;
    int channels;
    uint64_t seed;
};

// Random but plausible control targets within the parameters' ranges.
void RandomTargets(Noise& rng, double* t) {
    auto uni = [&](double lo, double hi) { return lo + (hi - lo) * 0.5 * (rng.Next() + 1); };
    t[C::kCtlThreshold] = uni(-60, 0);
    t[C::kCtlRatio] = uni(1, 20);
    t[C::kCtlAttack] = uni(0.1, 200);
    t[C::kCtlRelease] = uni(5, 2000);
    t[C::kCtlKnee] = rng.Next() > 0.6 ? 0.0 : uni(0, 24);
    t[C::kCtlDetectorHpf] = uni(20, 500);
    t[C::kCtlStereoLink] = uni(0, 1);
    t[C::kCtlMix] = rng.Next() > 0.7 ? 1.0 : uni(0, 1);
    t[C::kCtlOutput] = uni(-24, 24);
    t[C::kCtlMode] = rng.Next() > 0 ? 1.0 : 0.0;
    t[C::kCtlActive] = rng.Next() > -0.6 ? 1.0 : 0.0;
    t[C::kCtlLevelMatch] = rng.Next() > 0 ? 1.0 : 0.0;
    t[C::kCtlDelta] = rng.Next() > 0.7 ? 1.0 : 0.0;
}

// Drum-like bursts over low noise, occasional silence, DC and garbage.
void ScenarioInput(Noise& rng, double& env, int64_t k, double* in) {
    if (k % 6000 == 0) env = 0.5 + 0.5 * (rng.Next() + 1);
    env *= 0.9995;
    in[0] = env * rng.Next() + 0.01 * rng.Next();
    in[1] = env * rng.Next() * 0.6 + 0.3 * in[0];
    const int64_t phase = k % 50000;
    if (phase > 40000 && phase < 44000) in[0] = in[1] = 0.0;
    if (phase > 46000 && phase < 47000) in[1] = 0.25;
    if (k % 10007 == 0) in[0] = std::numeric_limits<double>::quiet_NaN();
    if (k % 15013 == 0) in[1] = 1e15;
}

// The largest distance over the scenario between the core's output and that of the transcription
// through the C library, in units of full scale; the samples beyond full scale (the garbage frames
// pass at their own value) in units of their own magnitude.
double DistanceFromLibrary(const Scenario& sc, int64_t frames) {
    C core;
    Prepare(core, sc.fs);
    LibraryRefModel ref;
    ref.fs = core.Export().sampleRate;
    ref.sc = core.Export().smoothingCoeff;
    ref.rs = core.Export().rampStep;
    Noise rng;
    rng.state = sc.seed;
    double env = 0;
    double in[2], out[2] = {0, 0}, refOut[2] = {0, 0}, refMeters[3];
    double distance = 0;
    for (int64_t k = 0; k < frames; ++k) {
        if (k % 4096 == 1000) {
            double t[13];
            RandomTargets(rng, t);
            for (int i = 0; i < 13; ++i) {
                core.SetTarget(Slot(i), t[i]);
                ref.tgt[i] = t[i];
            }
        }
        ScenarioInput(rng, env, k, in);
        core.ProcessFrame(in, out, sc.channels);
        ref.Frame(in, refOut, sc.channels, refMeters);
        for (int c = 0; c < 2; ++c)
            distance = std::max(distance, std::fabs(out[c] - refOut[c]) / std::max(1.0, std::fabs(refOut[c])));
    }
    return distance;
}

void RunScenario(const Scenario& sc, int64_t frames) {
    C core;
    Prepare(core, sc.fs);
    RefModel ref;
    ref.fs = core.Export().sampleRate;
    ref.sc = core.Export().smoothingCoeff;
    ref.rs = core.Export().rampStep;
    Noise rng;
    rng.state = sc.seed;
    double env = 0;
    double in[2], out[2], refOut[2], refMeters[3];
    for (int64_t k = 0; k < frames; ++k) {
        if (k % 4096 == 1000) {
            double t[13];
            RandomTargets(rng, t);
            for (int i = 0; i < 13; ++i) {
                core.SetTarget(Slot(i), t[i]);
                ref.tgt[i] = t[i];
            }
        }
        ScenarioInput(rng, env, k, in);
        out[0] = out[1] = -7;
        refOut[0] = refOut[1] = -7;
        const FrameMeters m = core.ProcessFrame(in, out, sc.channels);
        ref.Frame(in, refOut, sc.channels, refMeters);
        ASSERT_TRUE(SameBits(out[0], refOut[0])) << sc.name << " frame " << k << ": " << out[0] << " vs " << refOut[0];
        ASSERT_TRUE(SameBits(out[1], refOut[1])) << sc.name << " frame " << k;
        ASSERT_TRUE(SameBits(m.inputPeak, refMeters[0])) << sc.name << " frame " << k;
        ASSERT_TRUE(SameBits(m.outputPeak, refMeters[1])) << sc.name << " frame " << k;
        ASSERT_TRUE(SameBits(m.gainReductionDb, refMeters[2])) << sc.name << " frame " << k;
    }
    for (int i = 0; i < 13; ++i) EXPECT_TRUE(SameBits(core.Smoothed(Slot(i)), ref.sm[i])) << i;
    EXPECT_TRUE(SameBits(core.Export().matchDb, ref.mdb));
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(SameBits(core.Export().channels[c].envGlueSlow, ref.ch[c].es));
        EXPECT_TRUE(SameBits(core.Export().channels[c].meanSquare, ref.ch[c].ms));
    }
}

TEST(ReferenceModel, StereoAt48k) {
    RunScenario({"stereo48k", 48000, 2, 1}, 300000);
}

TEST(ReferenceModel, StereoAt44k1) {
    RunScenario({"stereo44k1", 44100, 2, 2}, 200000);
}

TEST(ReferenceModel, MonoAt96k) {
    RunScenario({"mono96k", 96000, 1, 3}, 200000);
}

TEST(ReferenceModel, ChannelCountClamped) {
    RunScenario({"count0", 48000, 0, 4}, 50000);
    RunScenario({"count7", 48000, 7, 5}, 50000);
}

// The same scenarios as above against the C library's functions: within 1e-10 of full scale.
TEST(ReferenceModel, WithinATenBillionthOfTheLibraryFunctions) {
    const struct {
        Scenario scenario;
        int64_t frames;
    } runs[] = {
        {{"stereo48k", 48000, 2, 1}, 300000},
        {{"stereo44k1", 44100, 2, 2}, 200000},
        {{"mono96k", 96000, 1, 3}, 200000},
        {{"count7", 48000, 7, 5}, 50000},
    };
    double largest = 0;
    for (const auto& run : runs) {
        const double d = DistanceFromLibrary(run.scenario, run.frames);
        EXPECT_LE(d, 1e-10) << run.scenario.name;
        largest = std::max(largest, d);
    }
    std::printf("largest distance from the C library's functions: %.3g of full scale\n", largest);
}

TEST(ReferenceModel, DefaultsWithoutTargetChanges) {
    C core;
    Prepare(core, 48000);
    RefModel ref;
    ref.fs = core.Export().sampleRate;
    ref.sc = core.Export().smoothingCoeff;
    ref.rs = core.Export().rampStep;
    Noise rng;
    double in[2], out[2], refOut[2], refMeters[3];
    for (int k = 0; k < 100000; ++k) {
        in[0] = rng.Next();
        in[1] = rng.Next();
        core.ProcessFrame(in, out, 2);
        ref.Frame(in, refOut, 2, refMeters);
        ASSERT_TRUE(SameBits(out[0], refOut[0])) << k;
        ASSERT_TRUE(SameBits(out[1], refOut[1])) << k;
    }
}

}  // namespace
