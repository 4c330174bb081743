#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugin_fixture.h"

namespace {

using Core = orvane::CompressorCore;
using Audio = std::vector<std::vector<double>>;
using Event = PluginFixture::Event;

Audio Silence(int channels, int frames) {
    return Audio(static_cast<size_t>(channels), std::vector<double>(static_cast<size_t>(frames), 0.0));
}

// A loud, uneven stereo signal, so that every control leaves a trace in the output.
Audio Signal(int frames, int start = 0) {
    Audio audio = Silence(2, frames);
    for (int k = 0; k < frames; ++k) {
        const double t = static_cast<double>(start + k);
        audio[0][static_cast<size_t>(k)] = 0.8 * std::sin(0.031 * t) * std::sin(0.0007 * t + 0.3);
        audio[1][static_cast<size_t>(k)] = 0.6 * std::sin(0.047 * t + 1.0);
    }
    return audio;
}

double Normalised(Orvane& p, int index, double plain) {
    return p.GetParam(index)->ToNormalized(plain);
}

bool SameState(const Core& a, const Core& b) {
    const Core::State& x = a.Export();
    const Core::State& y = b.Export();
    const auto same = [](const auto& u, const auto& v) { return std::memcmp(&u, &v, sizeof u) == 0; };
    return same(x.channels, y.channels) && same(x.target, y.target) && same(x.smoothed, y.smoothed) &&
           same(x.dryPower, y.dryPower) && same(x.wetPower, y.wetPower) && same(x.gatePower, y.gatePower) &&
           same(x.matchDb, y.matchDb);
}

struct Session {
    Audio output;
    PluginFixture fixture;
    explicit Session(uint32_t maxFrames) : fixture(2, 48000.0, maxFrames) {}
};

// `frames` frames of the signal in one block, with host events at their offsets.
void OneBlock(Session& run, int frames, const std::vector<Event>& events) {
    run.output = Signal(frames);
    run.fixture.Process(run.output, events);
}

// The same frames in two blocks split at `at`, the event arriving at frame 0 of the second block: what a
// sample-accurate event at offset `at` must equal.
void SplitBlocks(Session& run, int frames, int at, Event event) {
    Audio first = Signal(at), second = Signal(frames - at, at);
    run.fixture.Process(first);
    event.time = 0;
    run.fixture.Process(second, {event});
    run.output = first;
    for (int c = 0; c < 2; ++c) run.output[c].insert(run.output[c].end(), second[c].begin(), second[c].end());
}

struct OffsetCase {
    const char* name;
    uint32_t maxFrames;
    int frames;
    uint32_t offset;
    int param;
    double plain;  // in the parameter's own units
};

// An event at offset k changes nothing before frame k and everything from it, whatever the offset
// within the largest block: the same output and core state as a block boundary at k.
const OffsetCase kOffsetCases[] = {
    {"ThresholdMidBlock", 512, 256, 100, kThreshold, -30},
    {"SteppedActive", 512, 256, 37, kActive, 0},
    {"FirstFrame", 512, 64, 0, kMix, 30},  // a split at 0 is one block with an event at frame 0
    {"LastFrameOfTheLargestBlock", 300, 300, 299, kRatio, 8},
    {"LastFrameOfABlockOfOne", 1, 1, 0, kKnee, 0},
    {"HostWithoutALargestBlock", 0, 1, 0, kKnee, 0},
};

class EventOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(EventOffset, TakesEffectAtItsFrame) {
    const OffsetCase& c = GetParam();
    Session withEvent(c.maxFrames), split(c.maxFrames);
    Orvane& p = *withEvent.fixture.plugin;
    const double value = c.param == kActive ? c.plain : Normalised(p, c.param, c.plain);
    OneBlock(withEvent, c.frames, {{c.offset, static_cast<clap_id>(c.param), value}});
    SplitBlocks(split, c.frames, static_cast<int>(c.offset), {0, static_cast<clap_id>(c.param), value});
    EXPECT_EQ(withEvent.output, split.output);
    EXPECT_TRUE(SameState(p.Core(), split.fixture.plugin->Core()));
    // Sanity: the event did change something.
    Session without(c.maxFrames);
    OneBlock(without, c.frames, {});
    EXPECT_FALSE(SameState(p.Core(), without.fixture.plugin->Core()));
}

INSTANTIATE_TEST_SUITE_P(Cases, EventOffset, ::testing::ValuesIn(kOffsetCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrvaneProcessing, EventBeyondTheMaximumBlockAppliesFromFrameZero) {
    // Stored in the parameter, ignored by the hook: read as the live value when the block starts.
    Session beyond(512), atZero(512);
    OneBlock(beyond, 100, {{600, kActive, 0.0}});
    OneBlock(atZero, 100, {{0, kActive, 0.0}});
    EXPECT_EQ(beyond.output, atZero.output);
    EXPECT_TRUE(SameState(beyond.fixture.plugin->Core(), atZero.fixture.plugin->Core()));
}

TEST(OrvaneProcessing, EventPastTheBlockEndDoesNotFireInALaterBlock) {
    PluginFixture f(2, 48000.0, 512);
    Orvane& p = *f.plugin;
    auto shortBlock = Silence(2, 64);
    f.Process(shortBlock, {{300, kMix, 0.0}});  // outside this 64-frame block
    p.GetParam(kMix)->Set(100.0);               // a later change, e.g. from the editor
    auto longBlock = Silence(2, 512);
    f.Process(longBlock);
    EXPECT_EQ(p.Core().Target(Core::kCtlMix), 1.0);
}

TEST(OrvaneProcessing, LaterEventAtTheSameOffsetWins) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    auto audio = Silence(2, 64);
    f.Process(audio, {{10, kMix, 0.3}, {10, kMix, 0.7}});
    EXPECT_DOUBLE_EQ(p.Core().Target(Core::kCtlMix), 0.7);
}

TEST(OrvaneProcessing, ZeroFramesStillEndsTheBlock) {
    // A value changed outside the host's events between blocks reaches the next block's start even
    // when the block in between is empty.
    Session empty(512), split(512);
    const Event event{10, kRatio, Normalised(*empty.fixture.plugin, kRatio, 6.0)};
    empty.fixture.plugin->GetParam(kRatio)->Set(4.0);
    auto nothing = Audio(2);
    empty.fixture.Process(nothing);
    OneBlock(empty, 64, {event});
    split.fixture.plugin->GetParam(kRatio)->Set(4.0);
    SplitBlocks(split, 64, 10, event);
    EXPECT_EQ(empty.output, split.output);
    EXPECT_TRUE(SameState(empty.fixture.plugin->Core(), split.fixture.plugin->Core()));
}

TEST(OrvaneProcessing, ParametersWithEventsStartFromARestoredSet) {
    // After a state restore, a parameter with an event runs with the restored value up to the event.
    Session withEvent(512), split(512);
    const Event event{32, kThreshold, Normalised(*withEvent.fixture.plugin, kThreshold, -12)};
    for (Session* run : {&withEvent, &split}) {
        iplug::IByteChunk chunk;
        for (double v : {-30.0, 4.0, 10.0, 300.0, 3.0, 120.0, 50.0, 80.0, 2.0, 1.0, 1.0, 1.0}) chunk.PutDouble(v);
        ASSERT_EQ(run->fixture.plugin->UnserializeState(chunk, 0), 96);
        run->fixture.plugin->OnRestoreState();
    }
    OneBlock(withEvent, 64, {event});
    SplitBlocks(split, 64, 32, event);
    EXPECT_EQ(withEvent.output, split.output);
    EXPECT_TRUE(SameState(withEvent.fixture.plugin->Core(), split.fixture.plugin->Core()));
}

TEST(OrvaneProcessing, ParameterDefaultsAreTheResetCoresTargets) {
    // A new instance starts at rest: nothing glides when it starts processing with default parameters.
    PluginFixture f;
    auto audio = Silence(2, 1);
    f.Process(audio);
    for (int i = 0; i < Core::kNumControls; ++i)
        EXPECT_EQ(f.plugin->Core().Target(static_cast<Core::EControl>(i)), Core::kDefaults[i]) << i;
}

TEST(OrvaneProcessing, ResetStartsAtTheParameters) {
    // No earlier audio to be continuous with: every smoothed control starts where its parameter is.
    PluginFixture f;
    Orvane& p = *f.plugin;
    p.GetParam(kThreshold)->Set(-30);
    p.GetParam(kActive)->Set(0);
    p.GetParam(kMix)->Set(40);
    f.clap->reset(f.clap);
    EXPECT_EQ(p.Core().Smoothed(Core::kCtlThreshold), -30);
    EXPECT_EQ(p.Core().Smoothed(Core::kCtlActive), 0);
    EXPECT_EQ(p.Core().Smoothed(Core::kCtlMix), 0.4);
    auto audio = Silence(2, 240);
    f.Process(audio);
    EXPECT_EQ(p.Core().Smoothed(Core::kCtlThreshold), -30);
    // A change while running still glides.
    f.Process(audio, {{0, kThreshold, 0.5}});
    EXPECT_GT(p.Core().Smoothed(Core::kCtlThreshold), -30);
    EXPECT_LT(p.Core().Smoothed(Core::kCtlThreshold), -18);
}

TEST(OrvaneProcessing, OfflineRenderingDropsDeltaAtOnce) {
    // Delta changes only what is heard, so a render that drops it at once sounds like one never pressed.
    PluginFixture pressed, never;
    const auto setOffline = [](PluginFixture& f) {
        auto* render = static_cast<const clap_plugin_render_t*>(f.clap->get_extension(f.clap, CLAP_EXT_RENDER));
        ASSERT_TRUE(render->set(f.clap, CLAP_RENDER_OFFLINE));
    };
    pressed.plugin->SetDeltaHeld(true);
    Audio a = Signal(64), b = Signal(64);
    pressed.Process(a);
    never.Process(b);
    EXPECT_NE(a, b);  // realtime: the difference is auditioned
    setOffline(pressed);
    setOffline(never);
    for (int block = 1; block <= 2; ++block) {
        a = Signal(64, 64 * block), b = Signal(64, 64 * block);
        pressed.Process(a);
        never.Process(b);
        EXPECT_EQ(a, b) << block;
        EXPECT_FALSE(pressed.plugin->DeltaHeld());
        pressed.plugin->SetDeltaHeld(true);  // a press during an offline render changes nothing
    }
}

TEST(OrvaneProcessing, UnusableSampleRatesFallBackTo48k) {
    for (double rate : {0.0, 1000.0, -44100.0, double(NAN), double(INFINITY)}) {
        PluginFixture f(2, rate);
        EXPECT_EQ(f.plugin->Core().SampleRate(), 48000.0) << rate;
        // The 5 ms Active ramp takes 240 frames at 48 kHz.
        auto audio = Silence(2, 239);
        f.Process(audio, {{0, kActive, 0.0}});
        EXPECT_GT(f.plugin->Core().Smoothed(Core::kCtlActive), 0.0) << rate;
        audio = Silence(2, 1);
        f.Process(audio);
        EXPECT_NEAR(f.plugin->Core().Smoothed(Core::kCtlActive), 0.0, 1e-12) << rate;
    }
    PluginFixture f(2, 44100.0);
    EXPECT_EQ(f.plugin->Core().SampleRate(), 44100.0);
}

TEST(OrvaneProcessing, OutputsAreClampedToTheFloatRange) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    p.GetParam(kActive)->Set(0);
    auto warm = Silence(2, 480);
    f.Process(warm);
    Audio audio = {{1e39, -1e39}, {1e39, -1e39}};
    f.Process(audio);
    EXPECT_EQ(audio[0][0], 3.4028234663852886e38);
    EXPECT_EQ(audio[0][1], -3.4028234663852886e38);
}

TEST(OrvaneProcessing, MonoWritesOneChannel) {
    PluginFixture f(1);
    auto audio = Audio{std::vector<double>(64, 0.25)};
    f.Process(audio);
    EXPECT_EQ(f.plugin->NChannelsConnected(iplug::kOutput), 1);
    EXPECT_NE(audio[0][63], 0.0);
}

}  // namespace

TEST(OrvaneProcessing, GainMeterIsZeroWhileDeltaPlaysTheRemovedPart) {
    // Delta makes what is heard the removed part, no gain change of the input: the host's meter shows 0.
    PluginFixture f;
    Orvane& p = *f.plugin;
    p.GetParam(kThreshold)->Set(-30);
    f.clap->reset(f.clap);
    Audio loud(2, std::vector<double>(4800, 0.8));
    f.Process(loud);
    EXPECT_LT(p.GainChangeDb(), -3.0);
    p.SetDeltaHeld(true);
    loud.assign(2, std::vector<double>(4800, 0.8));
    f.Process(loud);
    EXPECT_EQ(p.GainChangeDb(), 0.0);
    p.SetDeltaHeld(false);
    loud.assign(2, std::vector<double>(4800, 0.8));
    f.Process(loud);
    EXPECT_LT(p.GainChangeDb(), -3.0);
}
