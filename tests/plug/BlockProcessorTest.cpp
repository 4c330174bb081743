/*
 * Replays parameter changes through whole process calls and checks what the core ends up with.
 * Tests build a PluginFixture, which hands over an activated plug-in, send blocks with timed
 * events through it and then read what is left in core, blockStart, paramEvents or
 * publishedParams. That state carries over between Process calls on one fixture, so the order of
 * blocks within a test matters. Expected values are worked out from the coefficients in
 * core.Export(), which depend on the sample rate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PluginFixture.h"

namespace {

using Core = orvane::CompressorCore;
using Audio = std::vector<std::vector<double>>;

Audio Silence(int channels, int frames) {
    return Audio(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames), 0.0));
}

// Gives the form in which an event carries a continuous parameter; stepped ones such as kActive
// are sent in plain units and skip this.
double Normalised(Orvane& p, int index, double plain) {
    return p.GetParam(index)->ToNormalized(plain);
}

// The smoothed threshold after `frames` samples that follow `target`, starting from `start`.
double Smooth(double start, double target, double coeff, int frames) {
    // Callers compare the result with EXPECT_EQ, so it must round exactly as the core does. A
    // closed form using a power would differ in the last bits.
    for (int k = 0; k < frames; ++k) {
        start += (target - start) * coeff;
        // The approach is exponential and would otherwise only creep towards the target; the snap
        // lets it arrive.
        if (std::fabs(start - target) < 1e-10) start = target;
    }
    return start;
}

TEST(BlockProcessor, HostEventTakesEffectAtItsSampleOffset) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    const double coeff = p.core.Export().smoothingCoeff;
    auto audio = Silence(2, 256);
    f.Process(audio, {{100, kThreshold, Normalised(p, kThreshold, -30)}});
    // The event at 100 splits the 256 frames into 100 before and 156 after. The first part already
    // sits on its target and stays at exactly -18.
    const double expected = Smooth(Smooth(-18, -18, coeff, 100), -30, coeff, 156);
    EXPECT_EQ(p.core.Smoothed(Core::kCtlThreshold), expected);
    EXPECT_EQ(p.core.Target(Core::kCtlThreshold), -30);
    EXPECT_EQ(p.blockStart.values[kThreshold], -30);
    EXPECT_EQ(p.blockStart.flags, 0);
}

TEST(BlockProcessor, SteppedParameterSwitchesExactlyAtItsOffset) {
    // Active ramps linearly, so the first frame that leaves 1 tells when the event applied.
    PluginFixture f;
    Orvane& p = *f.plugin;
    auto audio = Silence(2, 256);
    f.Process(audio, {{37, kActive, 0.0}});
    // 219 frames remain after offset 37, so at 1/240 per frame the value ends at 0.0875. It has
    // not reached 0, and an error of one frame would show as about 0.004.
    EXPECT_NEAR(p.core.Smoothed(Core::kCtlActive), 1.0 - (256 - 37) * p.core.Export().rampStep, 1e-12);
}

TEST(BlockProcessor, EventBeyondTheMaximumBlockAppliesFromFrameZero) {
    PluginFixture f(2, 48000.0, 512);
    Orvane& p = *f.plugin;
    auto audio = Silence(2, 100);
    // Stored in the parameter, ignored by the hook: read as the live value when the block starts.
    f.Process(audio, {{600, kActive, 0.0}});
    // The ramp runs over all 100 frames, giving 1 - 100/240, about 0.583.
    EXPECT_NEAR(p.core.Smoothed(Core::kCtlActive), 1.0 - 100 * p.core.Export().rampStep, 1e-12);
}

TEST(BlockProcessor, EventPastTheBlockEndDoesNotFireInALaterBlock) {
    // Offset 300 lies past the short block but below the maximum of 512, so it is in range for
    // paramEvents and could linger there.
    PluginFixture f(2, 48000.0, 512);
    Orvane& p = *f.plugin;
    auto shortBlock = Silence(2, 64);
    f.Process(shortBlock, {{300, kMix, 0.0}});  // outside this 64-frame block
    p.GetParam(kMix)->Set(100.0);               // a later change, e.g. from the editor
    auto longBlock = Silence(2, 512);
    // This block does reach frame 300, where a leftover event would pull the target back to 0.
    f.Process(longBlock);
    EXPECT_EQ(p.core.Target(Core::kCtlMix), 1.0);
    for (const ParamEvent& event : p.paramEvents) EXPECT_EQ(event.flags, 0);
}

TEST(BlockProcessor, LaterEventAtTheSameOffsetWins) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    auto audio = Silence(2, 64);
    f.Process(audio, {{10, kMix, 0.3}, {10, kMix, 0.7}});
    EXPECT_DOUBLE_EQ(p.core.Target(Core::kCtlMix), 0.7);
}

TEST(BlockProcessor, ParameterWithEventsStartsFromThePreviousBlocksValue) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    auto audio = Silence(2, 64);
    // The live value is already -30 when the block starts; the threshold must stay -18 until frame 50.
    f.Process(audio, {{50, kThreshold, Normalised(p, kThreshold, -30)}});
    const double coeff = p.core.Export().smoothingCoeff;
    // Only the 64 - 50 = 14 frames from the event onwards move the value.
    EXPECT_EQ(p.core.Smoothed(Core::kCtlThreshold), Smooth(-18, -30, coeff, 14));
}

TEST(BlockProcessor, ZeroFramesStillEndsTheBlock) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    p.GetParam(kRatio)->Set(4.0);
    // Two channels without samples make the fixture pass a frame count of 0.
    auto empty = Audio(2);
    f.Process(empty);
    EXPECT_EQ(p.blockStart.values[kRatio], 4.0);
    EXPECT_EQ(p.blockStart.flags, 0);
}

TEST(BlockProcessor, PublishedSetIsTakenOnceAndTornSetsAreIgnored) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    // A single increment leaves the pair around a write unfinished, so the next block must keep
    // its old -18.
    p.publishedParams.sequence.fetch_add(1);  // a writer in the middle of its stores
    p.publishedParams.values[kThreshold].store(-24);
    auto audio = Silence(2, 8);
    f.Process(audio);
    EXPECT_EQ(p.blockStart.values[kThreshold], -18);
    // Completes the pair, which makes the stored set acceptable to the next block.
    p.publishedParams.sequence.fetch_add(1);
    p.blockStart.flags = 0;
    f.Process(audio, {{4, kThreshold, Normalised(p, kThreshold, -12)}});
    // The parameter with an event started from the published value, then moved to its event's value.
    EXPECT_EQ(p.publishedParams.lastSequence, p.publishedParams.sequence.load());
    EXPECT_EQ(p.blockStart.values[kThreshold], -12);
}

TEST(BlockProcessor, ResetStartsFromDefaultsNotFromParameters) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    // Both live values now differ from the defaults, so the checks after the reset can tell which
    // of the two it used.
    p.GetParam(kThreshold)->Set(-30);
    p.GetParam(kActive)->Set(0);
    f.clap->reset(f.clap);
    EXPECT_EQ(p.core.Smoothed(Core::kCtlThreshold), -18);
    EXPECT_EQ(p.core.Smoothed(Core::kCtlActive), 1);
    auto audio = Silence(2, 240);  // 5 ms at 48 kHz
    f.Process(audio);
    // 240 steps of 1/240 complete the ramp, while the threshold, with its 20 ms time constant, has
    // covered only about a fifth of the way to -30.
    EXPECT_NEAR(p.core.Smoothed(Core::kCtlActive), 0.0, 1e-12);
    EXPECT_LT(p.core.Smoothed(Core::kCtlThreshold), -18);
}

TEST(BlockProcessor, OfflineRenderingDropsDeltaAtOnce) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    p.deltaHeld = true;
    auto audio = Silence(2, 64);
    f.Process(audio);
    EXPECT_GT(p.core.Smoothed(Core::kCtlDelta), 0.0);
    auto* render = static_cast<const clap_plugin_render_t*>(f.clap->get_extension(f.clap, CLAP_EXT_RENDER));
    ASSERT_TRUE(render->set(f.clap, CLAP_RENDER_OFFLINE));
    f.Process(audio);
    EXPECT_FALSE(p.deltaHeld.load());
    // Exactly 0 after one block: the value is dropped at once instead of fading out.
    EXPECT_EQ(p.core.Smoothed(Core::kCtlDelta), 0.0);
    p.deltaHeld = true;  // a press during an offline render changes nothing
    f.Process(audio);
    EXPECT_EQ(p.core.Smoothed(Core::kCtlDelta), 0.0);
}

TEST(BlockProcessor, UnusableSampleRatesFallBackTo48k) {
    // Covers zero, too low, negative, not a number and infinite; a plain comparison with a lower
    // limit would let infinity through.
    for (double rate : {0.0, 1000.0, -44100.0, double(NAN), double(INFINITY)}) {
        PluginFixture f(2, rate);
        EXPECT_EQ(f.plugin->core.Export().sampleRate, 48000.0) << rate;
        EXPECT_DOUBLE_EQ(f.plugin->core.Export().rampStep, 1.0 / 240.0);
    }
    PluginFixture f(2, 44100.0);
    // 44100 is usable and kept, so 20 ms is 882 samples and the coefficient about 0.00113.
    EXPECT_EQ(f.plugin->core.Export().smoothingCoeff, 1.0 - std::exp(-1.0 / (44100.0 * 0.02)));
}

TEST(BlockProcessor, OutputsAreClampedToTheFloatRange) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    p.GetParam(kActive)->Set(0);
    // 480 frames are twice the length of the Active ramp, so it has settled at 0 before the huge
    // samples arrive.
    auto warm = Silence(2, 480);
    f.Process(warm);
    Audio audio = {{1e39, -1e39}, {1e39, -1e39}};
    f.Process(audio);
    // The largest finite float, written as a double; 1e39 would become infinite if narrowed to
    // float.
    EXPECT_EQ(audio[0][0], 3.4028234663852886e38);
    EXPECT_EQ(audio[0][1], -3.4028234663852886e38);
}

TEST(BlockProcessor, MonoWritesOneChannel) {
    PluginFixture f(1);
    auto audio = Audio{std::vector<double>(64, 0.25)};
    f.Process(audio);
    EXPECT_EQ(f.plugin->NChannelsConnected(iplug::kOutput), 1);
    // The fixture's output buffers start at zero, so a nonzero last sample shows that the channel
    // was written to its end.
    EXPECT_NE(audio[0][63], 0.0);
}

TEST(BlockProcessor, ParamEventsAreSizedToTheMaximumBlock) {
    PluginFixture f(2, 48000.0, 300);
    EXPECT_EQ(f.plugin->paramEvents.size(), 300u);
    // A maximum of 0 still leaves one slot, so the vector is not empty.
    PluginFixture g(2, 48000.0, 0);
    EXPECT_EQ(g.plugin->paramEvents.size(), 1u);
}

}  // namespace
