// Audio through every port layout and sample size, in place and out of place, at every sample rate
// and block size a host may choose, with hostile inputs, and across resets and re-activations.
// Every process call is held to the checks of Probe.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "probe.h"

namespace {

using orvane_test::EHostKind;
using orvane_test::Layout;
using orvane_test::Plugin;
using orvane_test::Probe;

// Activation and the Probe's buffers are both sized by this, so an entry added to kBlocks must not
// exceed it.
constexpr uint32_t kMaxBlock = 16384;
constexpr double kRates[] = {8000, 11025, 22050, 44100, 48000, 88200, 96000, 192000, 384000, 768000, 1234.5678};
constexpr uint32_t kBlocks[] = {1, 10, 17, 256, 2027, 4096, 16384};

class ConformanceAudio : public ::testing::TestWithParam<std::tuple<EHostKind, Layout>> {
protected:
    EHostKind Kind() const { return std::get<0>(GetParam()); }
    const Layout& GetLayout() const { return std::get<1>(GetParam()); }

    // CLAP_PROCESS_TAIL refers the host to the plug-in's tail, while
    // CLAP_PROCESS_CONTINUE_IF_NOT_QUIET leaves it to watch the output, so the status to expect
    // depends on the host kind.
    clap_process_status ExpectedStatus() const {
        return Kind() == EHostKind::Full ? CLAP_PROCESS_TAIL : CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
    }

    // One call of `frames` frames of fresh noise; fails the test on any problem.
    void NoiseCall(Plugin& plugin, Probe& probe, orvane_test::Rng& rng, uint32_t frames, double& energy) {
        // The generator is the caller's, so successive calls and channels get successive stretches
        // of noise, not the same one again.
        for (uint32_t c = 0; c < GetLayout().channels; ++c) probe.SetInput(c, rng.Noise(frames));
        const orvane_test::CallResult r = probe.Process(plugin.Clap(), frames);
        // A fatal assertion leaves only this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(orvane_test::Clean(r)) << frames << " frames";
        ASSERT_EQ(r.status, ExpectedStatus());
        // The sum is added to what the caller already holds, over channels and calls, and is not
        // reset here.
        for (uint32_t c = 0; c < GetLayout().channels; ++c)
            for (double v : probe.Output(c, frames)) energy += v * v;
    }

    hostkit::Signal Noise(orvane_test::Rng& rng, size_t frames) const {
        hostkit::Signal s;
        for (uint32_t c = 0; c < GetLayout().channels; ++c) s.push_back(rng.Noise(frames));
        return s;
    }
};

// Short renders: a few blocks of each size, then random sizes, at every rate.
TEST_P(ConformanceAudio, WhiteNoiseAtEverySampleRateAndBlockSize) {
    for (double rate : kRates) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz");
        Plugin plugin(Kind());
        plugin.Start(GetLayout().channels, rate, kMaxBlock);
        Probe probe(GetLayout(), kMaxBlock);
        // Seeding from the rate gives each rate its own repeatable noise: 44100 seeds 441000, and
        // 1234.5678 is truncated to 12345.
        orvane_test::Rng rng(static_cast<uint64_t>(rate * 10));
        double energy = 0;
        // Sizes below 4096 run three times and the rest once: 3 * (1 + 10 + 17 + 256 + 2027) +
        // 4096 + 16384 = 27413 frames on one warm instance.
        for (uint32_t block : kBlocks)
            for (int i = 0, n = block < 4096 ? 3 : 1; i < n; ++i) {
                ASSERT_NO_FATAL_FAILURE(NoiseCall(plugin, probe, rng, block, energy));
            }
        for (int i = 0; i < 8; ++i) {
            ASSERT_NO_FATAL_FAILURE(NoiseCall(plugin, probe, rng, 1 + rng.Below(2048), energy));
        }
        // In mono, 27413 frames of fixed blocks alone need a mean square of about 0.0036 to pass,
        // which noise reduced to a trickle would miss.
        EXPECT_GT(energy, 100.0) << "the output is all but silent";
    }
}

struct HostileSignal {
    const char* name;
    std::function<double(uint32_t frame, uint32_t channel)> sample;
    // A detector driven far above full scale takes seconds to release, so noise right after such a
    // signal is still held down.
    bool audibleAfter = true;
};

// SetInput rounds these doubles to the layout's sample size, so an entry can differ between F32
// and F64. In "subnormal", 1e-40 is subnormal as a float but normal as a double, while -1e-310 is
// subnormal as a double and rounds to zero as a float; each size thus meets a subnormal on
// alternate frames.
const HostileSignal kHostileSignals[] = {
    {"silence", [](uint32_t, uint32_t) { return 0.0; }},
    {"full-scale DC", [](uint32_t, uint32_t) { return 1.0; }},
    {"NaN", [](uint32_t, uint32_t) { return std::numeric_limits<double>::quiet_NaN(); }},
    {"+infinity", [](uint32_t, uint32_t) { return HUGE_VAL; }},
    {"-infinity", [](uint32_t, uint32_t) { return -HUGE_VAL; }},
    {"NaN and infinities among loud samples",
     [](uint32_t k, uint32_t c) {
         // Adding the channel shifts the pattern by one frame, so at frame 0 the first channel
         // gets NaN while the second gets +infinity.
         switch ((k + c) % 4) {
             case 0:
                 return std::numeric_limits<double>::quiet_NaN();
             case 1:
                 return HUGE_VAL;
             case 2:
                 return -HUGE_VAL;
             default:
                 // On the first channel this is reached at k % 8 of 3 and 7, giving 0.9 and then
                 // -0.9, so the loud samples alternate in sign.
                 return k % 8 < 4 ? 0.9 : -0.9;
         }
     }},
    {"largest finite float", [](uint32_t k, uint32_t) { return k % 2 ? FLT_MAX : -FLT_MAX; }, false},
    {"1e30 alternating", [](uint32_t k, uint32_t) { return k % 2 ? 1e30 : -1e30; }, false},
    {"smallest normal float", [](uint32_t k, uint32_t) { return k % 2 ? FLT_MIN : -FLT_MIN; }},
    {"subnormal", [](uint32_t k, uint32_t) { return k % 2 ? 1e-40 : -1e-310; }},
    {"quiet noise at -600 dB", [](uint32_t k, uint32_t c) { return 1e-30 * std::sin(0.1 * k + c); }},
    {"loud burst, then silence", [](uint32_t k, uint32_t) { return k < 2000 ? (k % 40 < 20 ? 1.0 : -1.0) : 0.0; }},
};

// The settings hostile signals meet: the defaults, bypassed, and the output turned down so far that
// the smallest normal samples would come out subnormal.
struct HostileSetting {
    const char* name;
    int param;  // index of the parameter to set, or -1
    double value;
    // Passed to Probe::SetBypassed, so it must be true exactly when the parameter set above
    // bypasses the plug-in; otherwise subnormals passed through would be judged by the wrong rule.
    bool bypassed;
};

// The second column is a position in the plug-in's parameter table, not an id; reordering that
// table means changing these numbers too.
const HostileSetting kHostileSettings[] = {
    {"default settings", -1, 0, false},
    {"bypassed", 10, 0.0, true},  // Active off
    {"output at -12 dB", 8, 0.0, false},
};

// Any input, with any of those settings, gives clean output, and the noise after it is heard again.
TEST_P(ConformanceAudio, HostileInputsGiveCleanOutput) {
    constexpr uint32_t kBlock = 512;
    for (const HostileSetting& setting : kHostileSettings) {
        for (const HostileSignal& signal : kHostileSignals) {
            SCOPED_TRACE(::testing::Message() << signal.name << ", " << setting.name);
            Plugin plugin(Kind());
            // The setting is flushed before Start, so it is already in place when the first
            // hostile sample arrives.
            if (setting.param >= 0) {
                orvane_test::EventList events;
                events.Param(plugin.Info(uint32_t(setting.param)).id, setting.value, 0);
                plugin.Flush(events);
            }
            plugin.Start(GetLayout().channels, 48000, kBlock);
            Probe probe(GetLayout(), kBlock);
            probe.SetBypassed(setting.bypassed);
            for (uint32_t b = 0; b < 8; ++b) {
                for (uint32_t c = 0; c < GetLayout().channels; ++c) {
                    std::vector<double> s(kBlock);
                    // The frame index runs on across blocks, so patterns do not restart: the loud
                    // burst ends at frame 2000, which is sample 464 of block 3.
                    for (uint32_t k = 0; k < kBlock; ++k) s[k] = signal.sample(b * kBlock + k, c);
                    probe.SetInput(c, s);
                }
                ASSERT_TRUE(orvane_test::Clean(probe.Process(plugin.Clap(), kBlock))) << "block " << b;
            }
            orvane_test::Rng rng(7);
            double energy = 0;
            for (int b = 0; b < 4; ++b) ASSERT_NO_FATAL_FAILURE(NoiseCall(plugin, probe, rng, kBlock, energy));
            // The noise calls above are checked for every signal; only the loudness of the result
            // is left out for those that keep the level held down.
            if (signal.audibleAfter) {
                EXPECT_GT(energy, 0.1) << "no audio after the hostile signal";
            }
        }
    }
}

// After each of these a host expects the plug-in to sound as a fresh instance does.
struct Interruption {
    const char* name;
    // The fresh instance is started at this rate, so it must match the rate that apply leaves the
    // plug-in at.
    double rateAfter;
    // Called on a processing plug-in, and must leave it processing, because the next render
    // follows at once.
    std::function<void(Plugin&)> apply;
};

const Interruption kInterruptions[] = {
    {"reset", 48000, [](Plugin& p) { p.inst.Reset(); }},
    {"stop, reset, start", 48000,
     [](Plugin& p) {
         p.inst.StopProcessing();
         p.inst.Reset();
         ASSERT_TRUE(p.inst.StartProcessing());
     }},
    {"deactivate, activate", 48000,
     [](Plugin& p) {
         p.inst.StopProcessing();
         p.inst.Deactivate();
         ASSERT_TRUE(p.inst.Activate(48000, 1, 512));
         ASSERT_TRUE(p.inst.StartProcessing());
     }},
    {"deactivate, activate with a smaller maximum block", 48000,
     [](Plugin& p) {
         p.inst.StopProcessing();
         p.inst.Deactivate();
         // The minimum and maximum are both 256, which fits only because the test renders in
         // blocks of exactly 256 frames.
         ASSERT_TRUE(p.inst.Activate(48000, 256, 256));
         ASSERT_TRUE(p.inst.StartProcessing());
     }},
    {"deactivate, activate at 96 kHz", 96000,
     [](Plugin& p) {
         p.inst.StopProcessing();
         p.inst.Deactivate();
         ASSERT_TRUE(p.inst.Activate(96000, 1, 512));
         ASSERT_TRUE(p.inst.StartProcessing());
     }},
};

TEST_P(ConformanceAudio, ResetAndReactivationSoundLikeAFreshInstance) {
    constexpr uint32_t kBlock = 256;
    orvane_test::Rng rng(11);
    const hostkit::Signal input = Noise(rng, 12 * kBlock);
    const uint32_t blocks[] = {kBlock};
    // At the defaults, and with every parameter elsewhere in its range.
    orvane_test::EventList settings[2];
    Plugin reader(Kind());
    for (uint32_t i = 0; i < reader.ParamCount(); ++i) {
        const clap_param_info_t info = reader.Info(i);
        // settings[0] stays empty, and flushing an empty list leaves the defaults; one event per
        // parameter goes into settings[1].
        settings[1].Param(info.id, rng.Uniform(info.min_value, info.max_value), 0);
    }
    for (const orvane_test::EventList& setting : settings) {
        SCOPED_TRACE(setting.size() ? "random settings" : "default settings");
        for (const Interruption& cycle : kInterruptions) {
            SCOPED_TRACE(cycle.name);
            Plugin fresh(Kind());
            fresh.Flush(setting);
            fresh.Start(GetLayout().channels, cycle.rateAfter, 512);
            Probe freshProbe(GetLayout(), 512);
            const hostkit::Signal expected = orvane_test::Render(fresh.Clap(), freshProbe, input, blocks);

            Plugin plugin(Kind());
            plugin.Flush(setting);
            plugin.Start(GetLayout().channels, 48000, 512);
            Probe probe(GetLayout(), 512);
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(round);
                // This output is thrown away: the render is here to fill the plug-in with history
                // that the interruption must clear. In the 96 kHz case it runs at 48000 in the
                // first round and at 96000 afterwards, since the instance is kept.
                orvane_test::Render(plugin.Clap(), probe, input, blocks);
                ASSERT_NO_FATAL_FAILURE(cycle.apply(plugin));
                // Compared exactly, without a tolerance, so even a slight remainder of earlier
                // audio or of a parameter still gliding fails.
                EXPECT_EQ(orvane_test::Render(plugin.Clap(), probe, input, blocks), expected);
            }
        }
    }
}

TEST_P(ConformanceAudio, EmptyCallsChangeNothing) {
    constexpr uint32_t kBlock = 100;
    orvane_test::Rng rng(13);
    const hostkit::Signal input = Noise(rng, 20 * kBlock);
    auto run = [&](bool withEmptyCalls) {
        Plugin plugin(Kind());
        plugin.Start(GetLayout().channels, 44100, kBlock);
        Probe probe(GetLayout(), kBlock);
        hostkit::Signal out(GetLayout().channels);
        for (uint32_t b = 0; b < 20; ++b) {
            if (withEmptyCalls) {
                // EXPECT is used because this lambda returns a value, and a fatal assertion needs
                // a function returning void.
                EXPECT_TRUE(orvane_test::Clean(probe.Process(plugin.Clap(), 0)));
            }
            for (uint32_t c = 0; c < GetLayout().channels; ++c)
                probe.SetInput(c, std::span(input[c]).subspan(b * kBlock, kBlock));
            EXPECT_TRUE(orvane_test::Clean(probe.Process(plugin.Clap(), kBlock)));
            for (uint32_t c = 0; c < GetLayout().channels; ++c) {
                const auto o = probe.Output(c, kBlock);
                out[c].insert(out[c].end(), o.begin(), o.end());
            }
        }
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceAudio,
                         ::testing::Combine(::testing::ValuesIn(orvane_test::kHostKinds),
                                            ::testing::ValuesIn(orvane_test::kLayouts)),
                         [](const auto& info) {
                             // The test framework accepts only letters, digits and underscores in
                             // these names and needs them unique, so both parts must be kept to
                             // that.
                             return std::string(orvane_test::HostName(std::get<0>(info.param))) +
                                    orvane_test::LayoutName(std::get<1>(info.param));
                         });

}  // namespace
