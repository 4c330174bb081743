// Audio through every port layout and sample size, in place and out of place, at every sample rate
// and block size a host may choose, with hostile inputs, and across resets and re-activations.
// Every process call is held to the checks of Probe.
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

#include "probe.h"

namespace {

using conf::HostKind;
using conf::Layout;
using conf::Plugin;
using conf::Probe;

constexpr uint32_t kMaxBlock = 16384;
constexpr double kRates[] = {8000, 11025, 22050, 44100, 48000, 88200, 96000, 192000, 384000, 768000, 1234.5678};
constexpr uint32_t kBlocks[] = {1, 10, 17, 256, 2027, 4096, 16384};

class ConformanceAudio : public ::testing::TestWithParam<std::tuple<HostKind, Layout>> {
protected:
    HostKind kind() const { return std::get<0>(GetParam()); }
    const Layout& layout() const { return std::get<1>(GetParam()); }

    clap_process_status expected_status() const {
        return kind() == HostKind::Full ? CLAP_PROCESS_TAIL : CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
    }

    // One call of `frames` frames of fresh noise; fails the test on any problem.
    void noise_call(Plugin& plugin, Probe& probe, conf::Rng& rng, uint32_t frames, double& energy) {
        for (uint32_t c = 0; c < layout().channels; ++c) probe.set_input(c, rng.noise(frames));
        const conf::CallResult r = probe.process(plugin.clap(), frames);
        ASSERT_TRUE(conf::clean(r)) << frames << " frames";
        ASSERT_EQ(r.status, expected_status());
        for (uint32_t c = 0; c < layout().channels; ++c)
            for (double v : probe.output(c, frames)) energy += v * v;
    }

    hostkit::Signal noise(conf::Rng& rng, size_t frames) const {
        hostkit::Signal s;
        for (uint32_t c = 0; c < layout().channels; ++c) s.push_back(rng.noise(frames));
        return s;
    }
};

// Short renders: a few blocks of each size, then random sizes, at every rate.
TEST_P(ConformanceAudio, WhiteNoiseAtEverySampleRateAndBlockSize) {
    for (double rate : kRates) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz");
        Plugin plugin(kind());
        plugin.start(layout().channels, rate, kMaxBlock);
        Probe probe(layout(), kMaxBlock);
        conf::Rng rng(static_cast<uint64_t>(rate * 10));
        double energy = 0;
        for (uint32_t block : kBlocks)
            for (int i = 0, n = block < 4096 ? 3 : 1; i < n; ++i) {
                ASSERT_NO_FATAL_FAILURE(noise_call(plugin, probe, rng, block, energy));
            }
        for (int i = 0; i < 8; ++i) {
            ASSERT_NO_FATAL_FAILURE(noise_call(plugin, probe, rng, 1 + rng.below(2048), energy));
        }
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

const HostileSignal kHostileSignals[] = {
    {"silence", [](uint32_t, uint32_t) { return 0.0; }},
    {"full-scale DC", [](uint32_t, uint32_t) { return 1.0; }},
    {"NaN", [](uint32_t, uint32_t) { return std::numeric_limits<double>::quiet_NaN(); }},
    {"+infinity", [](uint32_t, uint32_t) { return HUGE_VAL; }},
    {"-infinity", [](uint32_t, uint32_t) { return -HUGE_VAL; }},
    {"NaN and infinities among loud samples",
     [](uint32_t k, uint32_t c) {
         switch ((k + c) % 4) {
             case 0:
                 return std::numeric_limits<double>::quiet_NaN();
             case 1:
                 return HUGE_VAL;
             case 2:
                 return -HUGE_VAL;
             default:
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
    bool bypassed;
};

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
            Plugin plugin(kind());
            if (setting.param >= 0) {
                conf::EventList events;
                events.param(plugin.info(uint32_t(setting.param)).id, setting.value, 0);
                plugin.flush(events);
            }
            plugin.start(layout().channels, 48000, kBlock);
            Probe probe(layout(), kBlock);
            probe.set_bypassed(setting.bypassed);
            for (uint32_t b = 0; b < 8; ++b) {
                for (uint32_t c = 0; c < layout().channels; ++c) {
                    std::vector<double> s(kBlock);
                    for (uint32_t k = 0; k < kBlock; ++k) s[k] = signal.sample(b * kBlock + k, c);
                    probe.set_input(c, s);
                }
                ASSERT_TRUE(conf::clean(probe.process(plugin.clap(), kBlock))) << "block " << b;
            }
            conf::Rng rng(7);
            double energy = 0;
            for (int b = 0; b < 4; ++b) ASSERT_NO_FATAL_FAILURE(noise_call(plugin, probe, rng, kBlock, energy));
            if (signal.audibleAfter) {
                EXPECT_GT(energy, 0.1) << "no audio after the hostile signal";
            }
        }
    }
}

// After each of these a host expects the plug-in to sound as a fresh instance does.
struct Interruption {
    const char* name;
    double rateAfter;
    std::function<void(Plugin&)> apply;
};

const Interruption kInterruptions[] = {
    {"reset", 48000, [](Plugin& p) { p.inst.reset(); }},
    {"stop, reset, start", 48000,
     [](Plugin& p) {
         p.inst.stop_processing();
         p.inst.reset();
         ASSERT_TRUE(p.inst.start_processing());
     }},
    {"deactivate, activate", 48000,
     [](Plugin& p) {
         p.inst.stop_processing();
         p.inst.deactivate();
         ASSERT_TRUE(p.inst.activate(48000, 1, 512));
         ASSERT_TRUE(p.inst.start_processing());
     }},
    {"deactivate, activate with a smaller maximum block", 48000,
     [](Plugin& p) {
         p.inst.stop_processing();
         p.inst.deactivate();
         ASSERT_TRUE(p.inst.activate(48000, 256, 256));
         ASSERT_TRUE(p.inst.start_processing());
     }},
    {"deactivate, activate at 96 kHz", 96000,
     [](Plugin& p) {
         p.inst.stop_processing();
         p.inst.deactivate();
         ASSERT_TRUE(p.inst.activate(96000, 1, 512));
         ASSERT_TRUE(p.inst.start_processing());
     }},
};

TEST_P(ConformanceAudio, ResetAndReactivationSoundLikeAFreshInstance) {
    constexpr uint32_t kBlock = 256;
    conf::Rng rng(11);
    const hostkit::Signal input = noise(rng, 12 * kBlock);
    const uint32_t blocks[] = {kBlock};
    // At the defaults, and with every parameter elsewhere in its range.
    conf::EventList settings[2];
    Plugin reader(kind());
    for (uint32_t i = 0; i < reader.param_count(); ++i) {
        const clap_param_info_t info = reader.info(i);
        settings[1].param(info.id, rng.uniform(info.min_value, info.max_value), 0);
    }
    for (const conf::EventList& setting : settings) {
        SCOPED_TRACE(setting.size() ? "random settings" : "default settings");
        for (const Interruption& cycle : kInterruptions) {
            SCOPED_TRACE(cycle.name);
            Plugin fresh(kind());
            fresh.flush(setting);
            fresh.start(layout().channels, cycle.rateAfter, 512);
            Probe freshProbe(layout(), 512);
            const hostkit::Signal expected = conf::render(fresh.clap(), freshProbe, input, blocks);

            Plugin plugin(kind());
            plugin.flush(setting);
            plugin.start(layout().channels, 48000, 512);
            Probe probe(layout(), 512);
            for (int round = 0; round < 3; ++round) {
                SCOPED_TRACE(round);
                conf::render(plugin.clap(), probe, input, blocks);
                ASSERT_NO_FATAL_FAILURE(cycle.apply(plugin));
                EXPECT_EQ(conf::render(plugin.clap(), probe, input, blocks), expected);
            }
        }
    }
}

TEST_P(ConformanceAudio, EmptyCallsChangeNothing) {
    constexpr uint32_t kBlock = 100;
    conf::Rng rng(13);
    const hostkit::Signal input = noise(rng, 20 * kBlock);
    auto run = [&](bool withEmptyCalls) {
        Plugin plugin(kind());
        plugin.start(layout().channels, 44100, kBlock);
        Probe probe(layout(), kBlock);
        hostkit::Signal out(layout().channels);
        for (uint32_t b = 0; b < 20; ++b) {
            if (withEmptyCalls) {
                EXPECT_TRUE(conf::clean(probe.process(plugin.clap(), 0)));
            }
            for (uint32_t c = 0; c < layout().channels; ++c)
                probe.set_input(c, std::span(input[c]).subspan(b * kBlock, kBlock));
            EXPECT_TRUE(conf::clean(probe.process(plugin.clap(), kBlock)));
            for (uint32_t c = 0; c < layout().channels; ++c) {
                const auto o = probe.output(c, kBlock);
                out[c].insert(out[c].end(), o.begin(), o.end());
            }
        }
        return out;
    };
    EXPECT_EQ(run(true), run(false));
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceAudio,
                         ::testing::Combine(::testing::ValuesIn(conf::kHostKinds), ::testing::ValuesIn(conf::kLayouts)),
                         [](const auto& info) {
                             return std::string(conf::host_name(std::get<0>(info.param))) +
                                    conf::layout_name(std::get<1>(info.param));
                         });

}  // namespace
