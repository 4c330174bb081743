// Orvane in the shapes of host met in practice: one that checks strictly what a plug-in calls during
// init(), one without params, log or thread-check that starts processing on the main thread right
// after activating with a minimum of one frame, one that never calls on_main_thread nor
// stop_processing, one that gives no transport, and ones that restart, reset, add and remove the
// plug-in again and again.
// Every take of audio right after an activation or a reset starts at the settings, without a glide.
#include "orvane_rig.h"

namespace {

using namespace orvane_test;
using hostkit::AudioIO;
using hostkit::EOffer;
using hostkit::ESampleSize;
using hostkit::HostConfig;

constexpr uint32_t kBlock = 256;

hostkit::Signal LoudStereo(size_t frames) {
    return {Square(0.9, 48, frames), Square(0.7, 64, frames, 5)};
}

// Carla offers latency, gui, state, timer and posix-fd support, and nothing else.
HostConfig CarlaLike() {
    HostConfig c = HostConfig::Bare();
    c.latency = EOffer::Full;
    c.gui = EOffer::Full;
    c.state = true;
    c.timer_support = true;
    c.posix_fd_support = true;
    return c;
}

// Threshold -30 dB, Ratio 6: far from the defaults, so that a glide from them would show.
std::vector<uint8_t> HeavySettings() {
    std::vector<double> v = {-30, 6, 30, 150, 6, 80, 100, 100, 0, 0, 1, 0};
    return hostkit::PackDoublesLe(v);
}

// The take as it sounds once the controls have settled: a fresh instance at the same settings runs a
// second of silence first, which leaves the detectors and envelopes where they start.
hostkit::Signal SettledTake(const hostkit::Signal& input, double rate, uint32_t block) {
    Rig rig;
    EXPECT_TRUE(rig.inst.LoadState(HeavySettings()));
    EXPECT_TRUE(rig.inst.Activate(rate, 1, block));
    EXPECT_TRUE(rig.inst.StartProcessing());
    AudioIO io(2, block, ESampleSize::F64);
    const size_t silence = static_cast<size_t>(rate);
    hostkit::ProcessSignal(rig.inst, io, hostkit::Signal(2, std::vector<double>(silence)), block);
    return hostkit::ProcessSignal(rig.inst, io, input, block);
}

void ExpectSameTake(const hostkit::Signal& a, const hostkit::Signal& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            ASSERT_NEAR(a[c][i], b[c][i], 1e-12) << "channel " << c << " frame " << i;
}

TEST(OrvaneHostShapes, StrictHostSeesNoCallDuringInit) {
    for (const HostConfig& config : {HostConfig{}, CarlaLike()}) {
        Rig rig(config);
        for (const hostkit::HostCall& call : rig.host.Calls())
            EXPECT_FALSE(call.during_init) << call.name << " called from inside init()";
        EXPECT_EQ(rig.host.CallCount("timer.register"), 0u);
    }
}

// The idle timer comes with the first main-thread call after init(), whichever it is, and once.
TEST(OrvaneHostShapes, IdleTimerRegistersAtTheFirstMainThreadCall) {
    struct Case {
        const char* name;
        void (*call)(Rig&);
    };
    const Case cases[] = {
        {"activate", [](Rig& r) { ASSERT_TRUE(r.inst.Activate(48000, 1, 512)); }},
        {"gui.create",
         [](Rig& r) {
             const char* api = nullptr;
             for (const char* candidate : {CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WIN32})
                 if (r.inst.Gui()->is_api_supported(r.inst.Clap(), candidate, false)) api = candidate;
             ASSERT_NE(api, nullptr);
             ASSERT_TRUE(r.inst.Gui()->create(r.inst.Clap(), api, false));
         }},
        {"state.load", [](Rig& r) { ASSERT_TRUE(r.inst.LoadState(HeavySettings())); }},
        {"on_main_thread", [](Rig& r) { r.inst.Clap()->on_main_thread(r.inst.Clap()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.call(rig);
        const auto timers = rig.host.Calls("timer.register");
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_TRUE(timers[0].on_main_thread);
        EXPECT_FALSE(timers[0].during_init);
        rig.inst.Clap()->on_main_thread(rig.inst.Clap());
        if (!rig.inst.Active()) {
            ASSERT_TRUE(rig.inst.Activate(44100, 1, 256));
        }
        EXPECT_EQ(rig.host.CallCount("timer.register"), 1u);
        const auto* timer = rig.inst.Ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        timer->on_timer(rig.inst.Clap(), timers[0].b);
    }
}

// Carla: no params, log or thread-check; start_processing on the main thread right after activate
// with a minimum of one frame; set_scale(1.0); re-activation on its on/off switch. The audio is the
// full host's, and state goes both ways.
TEST(OrvaneHostShapes, CarlaLikeHost) {
    const hostkit::Signal input = LoudStereo(40 * kBlock);
    const hostkit::Signal expected = SettledTake(input, 48000, kBlock);

    Rig rig(CarlaLike());
    EXPECT_FALSE(rig.inst.Gui()->set_scale(rig.inst.Clap(), 1.0));
    ASSERT_TRUE(rig.inst.LoadState(HeavySettings()));
    AudioIO io(2, kBlock, ESampleSize::F32);
    for (int onOff = 0; onOff < 3; ++onOff) {
        SCOPED_TRACE(onOff);
        ASSERT_TRUE(rig.inst.Activate(48000, 1, kBlock));
        ASSERT_TRUE(rig.inst.StartProcessing());
        const hostkit::Signal take = hostkit::ProcessSignal(rig.inst, io, input, kBlock);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < take[c].size(); ++i)
                ASSERT_NEAR(take[c][i], expected[c][i], 1e-6) << "channel " << c << " frame " << i;
        rig.inst.StopProcessing();
        rig.inst.Deactivate();
    }
    const std::optional<std::vector<uint8_t>> saved = rig.inst.SaveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, HeavySettings());
    EXPECT_TRUE(rig.host.Logs().empty());
}

// Qtractor: never on_main_thread, never stop_processing. Deactivation and destruction come while
// processing; the idle timer, registered at activation, stands in for the main-thread callbacks.
TEST(OrvaneHostShapes, HostWithoutMainThreadCallbacksOrStopProcessing) {
    const hostkit::Signal input = LoudStereo(20 * kBlock);
    const hostkit::Signal expected = SettledTake(input, 48000, kBlock);
    hostkit::Library library(ORVANE_CLAP_PATH);
    hostkit::TestHost host;
    const clap_plugin_t* p = library.Factory()->create_plugin(library.Factory(), host.Clap(), "org.Halvendt.Orvane");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->init(p));
    const auto* state = static_cast<const clap_plugin_state_t*>(p->get_extension(p, CLAP_EXT_STATE));
    hostkit::IStream settings(HeavySettings());
    ASSERT_TRUE(state->load(p, settings.Clap()));
    const auto* timer = static_cast<const clap_plugin_timer_support_t*>(p->get_extension(p, CLAP_EXT_TIMER_SUPPORT));
    AudioIO io(2, kBlock, ESampleSize::F32);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(p->activate(p, 48000, kBlock, kBlock));
        ASSERT_TRUE(p->start_processing(p));
        hostkit::Signal take(2, std::vector<double>(input[0].size()));
        for (size_t pos = 0; pos < input[0].size(); pos += kBlock) {
            for (uint32_t c = 0; c < 2; ++c) io.SetInput(c, std::span(input[c]).subspan(pos, kBlock));
            clap_process_t process{};
            process.frames_count = kBlock;
            process.audio_inputs = io.Inputs();
            process.audio_outputs = io.Outputs();
            process.audio_inputs_count = process.audio_outputs_count = 1;
            hostkit::InputEvents none;
            hostkit::OutputEvents discard;
            process.in_events = none.Clap();
            process.out_events = discard.Clap();
            ASSERT_NE(p->process(p, &process), CLAP_PROCESS_ERROR);
            for (uint32_t c = 0; c < 2; ++c) {
                const std::vector<double> out = io.Output(c, kBlock);
                std::copy(out.begin(), out.end(), take[c].begin() + static_cast<std::ptrdiff_t>(pos));
            }
            for (const hostkit::HostCall& call : host.Calls("timer.register")) timer->on_timer(p, call.b);
        }
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < take[c].size(); ++i) ASSERT_NEAR(take[c][i], expected[c][i], 1e-6);
        p->deactivate(p);  // straight from processing
    }
    ASSERT_TRUE(p->activate(p, 48000, kBlock, kBlock));
    ASSERT_TRUE(p->start_processing(p));
    p->destroy(p);  // destroyed while processing
    EXPECT_EQ(host.CallCount("timer.register"), 1u);
    EXPECT_EQ(host.CallCount("timer.unregister"), 1u);
    EXPECT_EQ(host.CallCount("host.request_callback"), 0u);
}

// The example host: no transport in any process call (the host kit never gives one), strict at init.
TEST(OrvaneHostShapes, HostWithoutTransport) {
    Rig rig;
    ASSERT_TRUE(rig.inst.LoadState(HeavySettings()));
    rig.Start(2, 44100, kBlock);
    AudioIO io(2, kBlock, ESampleSize::F64);
    const hostkit::Signal input = LoudStereo(8 * kBlock);
    ExpectSameTake(hostkit::ProcessSignal(rig.inst, io, input, kBlock), SettledTake(input, 44100, kBlock));
    for (const hostkit::HostCall& call : rig.host.Calls()) EXPECT_FALSE(call.during_init) << call.name;
}

// Restarts at other rates and block sizes, and resets, as hosts do on their switches, on buffer and
// rate changes and on transport jumps: each take right after starts at the settings.
TEST(OrvaneHostShapes, EveryRestartAndResetStartsAtTheSettings) {
    struct Case {
        double rate;
        uint32_t block;
        bool reset;  // a reset while active instead of a re-activation
    };
    const Case cases[] = {{48000, 256, false}, {44100, 64, false}, {96000, 512, false},
                          {48000, 256, true},  {44100, 64, true},  {48000, 1, false}};
    const hostkit::Signal input = LoudStereo(4800);
    Rig rig;
    ASSERT_TRUE(rig.inst.LoadState(HeavySettings()));
    double rate = 0;
    uint32_t block = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.block << " frames" << (c.reset ? ", reset" : "")
                                              << ", round " << round);
            if (!c.reset || !rig.inst.Active()) {
                if (rig.inst.Active()) {
                    rig.inst.StopProcessing();
                    rig.inst.Deactivate();
                }
                rate = c.rate, block = c.block;
                ASSERT_TRUE(rig.inst.Activate(rate, 1, block));
                ASSERT_TRUE(rig.inst.StartProcessing());
            }
            AudioIO io(2, block, ESampleSize::F64);
            if (c.reset) {
                // A reset keeps the activation's rate and block size.
                hostkit::ProcessSignal(rig.inst, io, LoudStereo(1000), block);
                rig.inst.Reset();
            }
            ExpectSameTake(hostkit::ProcessSignal(rig.inst, io, input, block), SettledTake(input, rate, block));
        }
    }
}

// Hosts that add and remove the plug-in again and again: each instance leaves nothing registered.
TEST(OrvaneHostShapes, AddAndRemoveCyclesLeaveNothingRegistered) {
    hostkit::Library library(ORVANE_CLAP_PATH);
    AudioIO io(2, kBlock, ESampleSize::F32);
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        hostkit::TestHost host(cycle % 2 ? CarlaLike() : HostConfig{});
        {
            hostkit::Instance inst(library, host);
            ASSERT_TRUE(inst.Init());
            ASSERT_TRUE(inst.LoadState(HeavySettings()));
            ASSERT_TRUE(inst.Activate(cycle % 3 ? 48000 : 44100, 1, kBlock));
            ASSERT_TRUE(inst.StartProcessing());
            hostkit::ProcessSignal(inst, io, LoudStereo(4 * kBlock), kBlock);
        }
        EXPECT_EQ(host.CallCount("timer.register"), 1u);
        EXPECT_EQ(host.CallCount("timer.unregister"), 1u);
        EXPECT_EQ(host.CallCount("posix_fd.register"), host.CallCount("posix_fd.unregister"));
    }
}

// A change while running still glides: a state load while active, and automation.
TEST(OrvaneHostShapes, ChangesWhileRunningStillGlide) {
    const hostkit::Signal input = LoudStereo(48000);
    Rig rig;
    rig.Start(2, 48000, kBlock);
    AudioIO io(2, kBlock, ESampleSize::F64);
    hostkit::ProcessSignal(rig.inst, io, hostkit::Signal(2, std::vector<double>(48000)), kBlock);
    ASSERT_TRUE(rig.inst.LoadState(HeavySettings()));
    const hostkit::Signal gliding = hostkit::ProcessSignal(rig.inst, io, input, kBlock);
    const hostkit::Signal settled = SettledTake(input, 48000, kBlock);
    // 20 ms into the glide the reduction is still short of the settled one: the output is louder.
    const size_t frame = 960;
    EXPECT_GT(std::fabs(gliding[0][frame]), std::fabs(settled[0][frame]) * 1.05);
    // By a second the glide has ended.
    EXPECT_NEAR(gliding[0][47990], settled[0][47990], 1e-3);
}

}  // namespace
