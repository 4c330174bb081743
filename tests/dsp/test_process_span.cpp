// ProcessSpan must be ProcessFrame frame after frame, bit for bit: same outputs, meters and state,
// whatever the span lengths, target changes between spans, channel count or buffer aliasing.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "dsp_test_support.h"

namespace {

using namespace orvane_test;
using C = orvane::CompressorCore;

// Comparing bytes is stricter than ==: +0 and -0 differ, and a NaN matches only a NaN with the
// same bits.
bool SameBits(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

struct SpanCase {
    const char* name;
    int channels;
    bool inPlace;
    int spansPerTargets;  // spans between target changes; long enough, and the controls snap mid-span
};

class ProcessSpanMatchesFrames : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ProcessSpanMatchesFrames, OverRandomSpansAndTargetChanges) {
    const SpanCase sc = GetParam();
    // How many outputs get compared: 0 counts as 1 and anything above 2 as 2. The unclamped
    // sc.channels still goes to both processing calls, so their own handling of the count is under
    // test.
    const int n = sc.channels < 1 ? 1 : (sc.channels > 2 ? 2 : sc.channels);
    C frames, spans;
    Prepare(frames, 48000);
    Prepare(spans, 48000);
    Noise rng;
    std::vector<double> in[2], out[2];
    std::vector<orvane::FrameMeters> meters(C::kMaxSpan);

    for (int span = 0; span < 3000; ++span) {
        // With Next() in -1..1 the product lies in 0..kMaxSpan. The modulo folds the top end back
        // to 0, so count stays within 1..kMaxSpan and fits the meters buffer.
        const int count = 1 + static_cast<int>((rng.Next() + 1) * 0.5 * C::kMaxSpan) % C::kMaxSpan;
        if (span % sc.spansPerTargets == 0) {
            // One array feeds both cores. Braced initialisers are evaluated left to right, so the
            // random draws keep the same order on every compiler.
            const double targets[C::kNumControls] = {-40 + 20 * rng.Next(),
                                                     3 + 2 * rng.Next(),
                                                     30 + 29 * rng.Next(),
                                                     300 + 250 * rng.Next(),
                                                     6 + 6 * rng.Next(),
                                                     100 + 80 * rng.Next(),
                                                     0.5 + 0.5 * rng.Next(),
                                                     0.5 + 0.5 * rng.Next(),
                                                     6 * rng.Next(),
                                                     rng.Next() > 0 ? 1.0 : 0.0,
                                                     rng.Next() > -0.5 ? 1.0 : 0.0,
                                                     rng.Next() > 0 ? 1.0 : 0.0,
                                                     rng.Next() > 0.6 ? 1.0 : 0.0};
            for (int i = 0; i < C::kNumControls; ++i) {
                frames.SetTarget(Slot(i), targets[i]);
                spans.SetTarget(Slot(i), targets[i]);
            }
        }
        for (int c = 0; c < 2; ++c) {
            in[c].resize(count);
            // The filler -7 makes a sample that ProcessSpan leaves unwritten stand out from the
            // expected one.
            out[c].assign(count, -7.0);
            // Every eleventh span is about 59 dB quieter than the rest, which makes the detectors
            // and envelopes fall as well as rise.
            for (double& x : in[c]) x = rng.Next() * (span % 11 == 0 ? 1e-3 : 0.9);
        }
        // A NaN on the first frame checks that both paths treat bad input alike, in the output and
        // in the state carried on.
        if (span % 13 == 0) in[0][0] = std::numeric_limits<double>::quiet_NaN();

        // Frame after frame.
        std::vector<double> expected[2] = {std::vector<double>(count), std::vector<double>(count)};
        std::vector<orvane::FrameMeters> expectedMeters(count);
        // This loop has to run before ProcessSpan, which in the in-place case overwrites the input
        // it reads.
        for (int f = 0; f < count; ++f) {
            double i2[2] = {in[0][f], in[1][f]}, o2[2] = {-7.0, -7.0};
            expectedMeters[f] = frames.ProcessFrame(i2, o2, sc.channels);
            expected[0][f] = o2[0], expected[1][f] = o2[1];
        }

        // One span, possibly writing over its own input.
        const double* inPtr[2] = {in[0].data(), in[1].data()};
        double* outPtr[2] = {sc.inPlace ? in[0].data() : out[0].data(), sc.inPlace ? in[1].data() : out[1].data()};
        spans.ProcessSpan(inPtr, outPtr, sc.channels, count, meters.data());

        for (int c = 0; c < n; ++c)
            ASSERT_TRUE(SameBits(outPtr[c], expected[c].data(), sizeof(double) * count)) << sc.name << " span " << span;
        // The meters buffer is reused at its full size, so only its first count entries belong to
        // this span.
        ASSERT_TRUE(SameBits(meters.data(), expectedMeters.data(), sizeof(orvane::FrameMeters) * count))
            << sc.name << " span " << span;
    }
    // The state is compared once, after all the spans, to catch a difference that never reached an
    // output or a meter.
    EXPECT_TRUE(SameState(frames.Export(), spans.Export()));
}

// With 1000 spans per change the targets move only at spans 0, 1000 and 2000, which leaves the
// controls time to settle. The other cases change them every 7 spans.
INSTANTIATE_TEST_SUITE_P(Cases, ProcessSpanMatchesFrames,
                         ::testing::Values(SpanCase{"stereo", 2, false, 7}, SpanCase{"stereoInPlace", 2, true, 7},
                                           SpanCase{"mono", 1, false, 7}, SpanCase{"countZero", 0, false, 7},
                                           SpanCase{"stereoSettling", 2, false, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
