// Orvane.lv2 as LV2 hosts drive it, beside the CLAP plug-in built from the same code: the same audio
// for the same settings, state chunks that travel between the two, control port changes that glide
// as CLAP parameter events do, and damaged states that change nothing.
#include <lv2/atom/util.h>

#include <cmath>
#include <limits>

#include "lv2_rig.h"
#include "orvane_rig.h"

namespace {

using namespace orvane_test;
using hostkit::AudioIO;
using hostkit::ESampleSize;
using hostkit::InputEvents;

constexpr uint32_t kFrames = 48000 / 2;

hostkit::Signal DrumLike(size_t frames) {
    hostkit::Signal s(2, std::vector<double>(frames));
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        const double hit = std::exp(-30.0 * std::fmod(t, 0.25));
        s[0][i] = 0.8 * hit * std::sin(2 * M_PI * 90 * t) + 0.05 * std::sin(2 * M_PI * 1250 * t);
        s[1][i] = 0.7 * hit * std::sin(2 * M_PI * 70 * t + 0.3) + 0.04 * std::sin(2 * M_PI * 980 * t);
    }
    return s;
}

// Renders through the CLAP plug-in with 32-bit buffers, as LV2 hosts hand the audio over, with the
// settings loaded as a state before activation.
hostkit::Signal ClapRender(const std::vector<double>& settings, const hostkit::Signal& input, uint32_t block,
                           const std::vector<std::pair<size_t, std::vector<double>>>& changes = {}) {
    Rig rig;
    EXPECT_TRUE(rig.inst.LoadState(hostkit::PackDoublesLe(settings)));
    rig.Start(2, 48000, block);
    AudioIO io(2, block, ESampleSize::F32);
    hostkit::Signal out(2);
    for (size_t start = 0; start < input[0].size(); start += block) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, input[0].size() - start));
        for (uint32_t c = 0; c < 2; ++c) io.SetInput(c, std::span(input[c]).subspan(start, n));
        InputEvents events;
        for (const auto& [at, values] : changes)
            if (at == start)
                for (clap_id i = 0; i < kNumParams; ++i) events.ParamValue(i, HostValue(i, values[i]), 0);
        rig.inst.Process(io, n, &events);
        for (uint32_t c = 0; c < 2; ++c) {
            const auto o = io.Output(c, n);
            out[c].insert(out[c].end(), o.begin(), o.end());
        }
    }
    return out;
}

void SetControls(orvane_test::LV2Instance& lv2, const std::vector<double>& settings) {
    for (uint32_t i = 0; i < kNumControls; ++i) lv2.controls[i] = static_cast<float>(settings[i]);
}

// The same, through the LV2 plug-in: settings through the control ports before the first run, or
// through a restored state; changes through the ports between runs.
hostkit::Signal LV2Render(const std::vector<double>& settings, const hostkit::Signal& input, uint32_t block,
                          bool throughState, const std::vector<std::pair<size_t, std::vector<double>>>& changes = {}) {
    orvane_test::LV2Library lib;
    orvane_test::LV2Instance lv2(lib, 48000, block);
    EXPECT_TRUE(lv2.Valid());
    if (throughState)
        EXPECT_EQ(lv2.RestoreChunk(hostkit::PackDoublesLe(settings)), LV2_STATE_SUCCESS);
    else
        SetControls(lv2, settings);
    lv2.Activate();
    hostkit::Signal out(2);
    for (size_t start = 0; start < input[0].size(); start += block) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, input[0].size() - start));
        for (uint32_t c = 0; c < 2; ++c) lv2.SetInput(c, std::span(input[c]).subspan(start, n));
        for (const auto& [at, values] : changes)
            if (at == start) SetControls(lv2, values);
        lv2.Run(n);
        EXPECT_EQ(lv2.latency, 0.0f);
        EXPECT_EQ(lv2.Notify()->atom.type, lv2.urids.Map(LV2_ATOM__Sequence));
        LV2_ATOM_SEQUENCE_FOREACH(lv2.Notify(), e) {
            EXPECT_EQ(e->body.type, lv2.urids.Map(orvane_test::kEditorMessage));
        }
        for (uint32_t c = 0; c < 2; ++c) {
            const auto o = lv2.Output(c, n);
            out[c].insert(out[c].end(), o.begin(), o.end());
        }
    }
    return out;
}

const std::vector<double> kDefaults = {-18, 2, 30, 150, 6, 80, 100, 100, 0, 0, 1, 0};
const std::vector<double> kGlue = {-24.3, 3.5, 10, 300, 3, 120, 50, 80, 1.5, 1, 1, 1};
const std::vector<double> kClean = {-30, 6, 1, 50, 0, 250, 0, 45, -2.5, 0, 1, 0};
const std::vector<double> kBypassed = {-36, 6, 1, 50, 0, 20, 100, 100, 12, 1, 0, 0};

TEST(OrvaneLV2Audio, SameSamplesAsTheClapPlugIn) {
    const hostkit::Signal input = DrumLike(kFrames);
    struct Case {
        const std::vector<double>* settings;
        uint32_t block;
        bool throughState;
    };
    for (const Case c : {Case{&kDefaults, 512, false}, Case{&kGlue, 64, false}, Case{&kGlue, 1000, true},
                         Case{&kClean, 4096, false}, Case{&kBypassed, 333, true}}) {
        SCOPED_TRACE("block " + std::to_string(c.block) + (c.throughState ? ", state" : ", ports"));
        const hostkit::Signal clap = ClapRender(*c.settings, input, c.block);
        const hostkit::Signal lv2 = LV2Render(*c.settings, input, c.block, c.throughState);
        for (uint32_t ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(lv2[ch].size(), clap[ch].size());
            for (size_t i = 0; i < clap[ch].size(); ++i) ASSERT_EQ(lv2[ch][i], clap[ch][i]) << ch << ", " << i;
        }
    }
}

// A port that moves between runs goes the way of a CLAP parameter event at the run's first frame:
// the same samples, gliding rather than jumping.
TEST(OrvaneLV2Audio, PortChangesGlideAsClapEventsDo) {
    const uint32_t block = 256;
    const hostkit::Signal input = DrumLike(kFrames);
    const std::vector<std::pair<size_t, std::vector<double>>> changes = {
        {block * 20, kGlue}, {block * 40, kClean}, {block * 41, kBypassed}, {block * 60, kDefaults}};
    const hostkit::Signal clap = ClapRender(kDefaults, input, block, changes);
    const hostkit::Signal lv2 = LV2Render(kDefaults, input, block, false, changes);
    for (uint32_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < clap[ch].size(); ++i) ASSERT_EQ(lv2[ch][i], clap[ch][i]) << ch << ", " << i;
}

// Output jumps by 12 dB between two runs over a quiet sine at its peak: the output's largest step
// from one sample to the next stays that of the louder sine, where a jump would be four times it.
TEST(OrvaneLV2Audio, ControlJumpDoesNotClick) {
    const uint32_t block = 480;  // the sine's peak at the run boundary
    const double amplitude = 0.05, freq = 100;
    hostkit::Signal input(2, std::vector<double>(block * 20));
    for (size_t i = 0; i < input[0].size(); ++i)
        input[0][i] = input[1][i] = amplitude * std::cos(2 * M_PI * freq * static_cast<double>(i) / 48000.0);
    std::vector<double> louder = kDefaults;
    louder[kOutput] = 12;
    const hostkit::Signal out = LV2Render(kDefaults, input, block, false, {{block * 10, louder}});
    const double loudStep = amplitude * std::pow(10.0, 12.0 / 20.0) * 2 * M_PI * freq / 48000.0;
    double largest = 0;
    for (size_t i = block * 10 - 10; i < out[0].size(); ++i)
        largest = std::max(largest, std::abs(out[0][i] - out[0][i - 1]));
    EXPECT_LT(largest, 2 * loudStep);
    EXPECT_GT(out[0][block * 19], 3.9 * amplitude * std::cos(2 * M_PI * freq * (block * 19) / 48000.0) - 1e-3);
}

TEST(OrvaneLV2State, SameChunkAsTheClapPlugInBothWays) {
    orvane_test::LV2Library lib;
    {
        // Settings made through the ports are saved as the exact values the ports stand for.
        orvane_test::LV2Instance lv2(lib);
        SetControls(lv2, kGlue);
        lv2.Activate();
        lv2.Run(64);
        const std::vector<uint8_t> chunk = lv2.SavedChunk();
        EXPECT_EQ(chunk, hostkit::PackDoublesLe(kGlue));
        Rig clap;
        ASSERT_TRUE(clap.inst.LoadState(chunk));
        EXPECT_EQ(*clap.inst.SaveState(), chunk);
    }
    {
        Rig clap;
        clap.Set(kThreshold, HostValue(kThreshold, -27.4));
        clap.Set(kMode, 1);
        clap.Set(kLevelMatch, 1);
        const std::vector<uint8_t> chunk = *clap.inst.SaveState();
        orvane_test::LV2Instance lv2(lib);
        ASSERT_EQ(lv2.RestoreChunk(chunk), LV2_STATE_SUCCESS);
        EXPECT_EQ(lv2.SavedChunk(), chunk);
        // The ports still hold the defaults; they override nothing until the host moves them.
        lv2.Activate();
        lv2.Run(64);
        EXPECT_EQ(lv2.SavedChunk(), chunk);
        lv2.controls[kRatio] = 4;
        lv2.Run(64);
        std::vector<double> expected = hostkit::UnpackDoublesLe(chunk);
        expected[kRatio] = 4;
        EXPECT_EQ(hostkit::UnpackDoublesLe(lv2.SavedChunk()), expected);
    }
}

// A state that cannot be taken fails with a status and changes nothing; one the CLAP plug-in takes
// (the older 88-byte layout, a longer chunk, values out of range) is taken the same way.
TEST(OrvaneLV2State, DamagedStatesChangeNothing) {
    orvane_test::LV2Library lib;
    orvane_test::LV2Instance lv2(lib);
    ASSERT_EQ(lv2.RestoreChunk(hostkit::PackDoublesLe(kGlue)), LV2_STATE_SUCCESS);
    const std::vector<uint8_t> before = lv2.SavedChunk();
    std::vector<uint8_t> bytes = hostkit::PackDoublesLe(kClean);
    const LV2_URID key = lv2.urids.Map(orvane_test::kStateKey);
    const LV2_URID chunkType = lv2.urids.Map(LV2_ATOM__Chunk);

    struct Case {
        const char* what;
        std::map<LV2_URID, orvane_test::LV2Instance::Property> props;
        LV2_State_Status status;
    };
    const Case cases[] = {
        {"nothing stored", {}, LV2_STATE_ERR_NO_PROPERTY},
        {"another key", {{lv2.urids.Map("urn:other"), {bytes, chunkType, 0}}}, LV2_STATE_ERR_NO_PROPERTY},
        {"another type", {{key, {bytes, lv2.urids.Map(LV2_ATOM__String), 0}}}, LV2_STATE_ERR_BAD_TYPE},
        {"empty", {{key, {{}, chunkType, 0}}}, LV2_STATE_ERR_UNKNOWN},
        {"seven bytes", {{key, {{bytes.begin(), bytes.begin() + 7}, chunkType, 0}}}, LV2_STATE_ERR_UNKNOWN},
        {"95 bytes", {{key, {{bytes.begin(), bytes.end() - 1}, chunkType, 0}}}, LV2_STATE_ERR_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lv2.RestoreState(c.props), c.status);
        EXPECT_EQ(lv2.SavedChunk(), before);
    }

    std::vector<uint8_t> longer = hostkit::PackDoublesLe(kClean);
    longer.resize(longer.size() + 40, 0xA5);
    std::vector<double> wild = kDefaults;
    wild[kAttack] = 500;
    wild[kThreshold] = std::numeric_limits<double>::quiet_NaN();
    for (const auto& chunk :
         {std::vector<uint8_t>(bytes.begin(), bytes.end() - 8), longer, hostkit::PackDoublesLe(wild)}) {
        Rig clap;
        ASSERT_TRUE(clap.inst.LoadState(chunk));
        ASSERT_EQ(lv2.RestoreChunk(chunk), LV2_STATE_SUCCESS);
        EXPECT_EQ(lv2.SavedChunk(), *clap.inst.SaveState());
    }
}

// An instance needs the URID map; before activation it runs silent; its atom output is optional.
TEST(OrvaneLV2Instance, MapSilenceAndOptionalOutput) {
    orvane_test::LV2Library lib;
    ASSERT_NE(lib.descriptor, nullptr);
    EXPECT_STREQ(lib.descriptor->URI, orvane_test::kUri);
    orvane_test::LV2Instance without(lib, 48000, 64, false);
    EXPECT_FALSE(without.Valid());
    orvane_test::LV2Instance with(lib, 48000, 64, true);
    EXPECT_TRUE(with.Valid());
    // Run before activation: silence, not the buffer's old contents.
    with.SetInput(0, Square(0.5, 8, 64));
    with.PoisonOutput();
    with.Run(64);
    for (uint32_t c = 0; c < 2; ++c)
        for (double v : with.Output(c, 64)) ASSERT_EQ(v, 0.0);
    // The atom output is optional: a host may leave it unconnected.
    with.Connect(orvane_test::kNotify, nullptr);
    with.Activate();
    with.PoisonOutput();
    with.Run(64);
    for (uint32_t c = 0; c < 2; ++c)
        for (double v : with.Output(c, 64)) ASSERT_NE(v, 12345.0);
    EXPECT_EQ(lib.descriptor->extension_data("urn:nothing"), nullptr);
}

}  // namespace
