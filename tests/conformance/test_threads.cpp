// Threads as a host runs them: main-thread calls on the test's main thread, audio calls on a thread of
// their own that the host knows as its audio thread. Every callback the plug-in makes into the host
// must come from a thread that callback allows.
#include <atomic>
#include <cmath>
#include <thread>

#include "probe.h"

namespace {

using orvane_test::EHostKind;
using orvane_test::Plugin;

enum class EWhere { Main, Audio, NotAudio, Any };

struct Rule {
    const char* call;
    EWhere where;
};

// Every callback the recording host knows, with the thread it may be called on.
constexpr Rule kRules[] = {
    {"latency.changed", EWhere::Main},
    {"tail.changed", EWhere::Audio},
    {"params.rescan", EWhere::Main},
    {"params.clear", EWhere::Main},
    {"params.request_flush", EWhere::NotAudio},
    {"gui.resize_hints_changed", EWhere::Any},
    {"gui.request_resize", EWhere::Any},
    {"gui.request_show", EWhere::Any},
    {"gui.request_hide", EWhere::Any},
    {"gui.closed", EWhere::Main},
    {"state.mark_dirty", EWhere::Main},
    {"audio_ports.is_rescan_flag_supported", EWhere::Main},
    {"audio_ports.rescan", EWhere::Main},
    {"audio_ports_config.rescan", EWhere::Main},
    {"timer.register", EWhere::Main},
    {"timer.unregister", EWhere::Main},
    {"posix_fd.register", EWhere::Main},
    {"posix_fd.modify", EWhere::Main},
    {"posix_fd.unregister", EWhere::Main},
    {"host.request_restart", EWhere::Any},
    {"host.request_process", EWhere::Any},
    {"host.request_callback", EWhere::Any},
};

void ExpectCallsOnTheirThreads(const hostkit::TestHost& host) {
    for (const hostkit::HostCall& call : host.Calls()) {
        const Rule* rule = nullptr;
        for (const Rule& r : kRules)
            if (call.name == r.call) rule = &r;
        if (!rule) {
            ADD_FAILURE() << "unexpected host call " << call.name;
            continue;
        }
        switch (rule->where) {
            case EWhere::Main:
                EXPECT_TRUE(call.on_main_thread) << call.name << " off the main thread";
                break;
            case EWhere::Audio:
                EXPECT_TRUE(call.on_audio_thread) << call.name << " off the audio thread";
                break;
            case EWhere::NotAudio:
                EXPECT_FALSE(call.on_audio_thread) << call.name << " on the audio thread";
                break;
            case EWhere::Any:
                break;
        }
    }
}

// A whole session: activation, processing with automation, reset, flushes on both threads while not
// processing, state save and load, re-activation at another rate, and destruction.
void RunSession(Plugin& plugin) {
    hostkit::AudioThread audio(plugin.host);
    constexpr uint32_t kBlock = 256;
    orvane_test::Probe probe({2, hostkit::ESampleSize::F32, false}, 512);
    orvane_test::Rng rng(91);
    orvane_test::EventList events;
    const clap_id threshold = plugin.Info(0).id, active = plugin.Info(10).id;

    auto processBlocks = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            events.Clear();
            events.Param(threshold, rng.Uniform(0, 1), rng.Below(kBlock));
            events.Param(active, b % 2, rng.Below(kBlock));
            probe.SetInput({rng.Noise(kBlock), rng.Noise(kBlock)});
            EXPECT_TRUE(orvane_test::Clean(probe.Process(plugin.Clap(), kBlock, events.Clap())));
        }
    };
    auto mainCallbacks = [&] { plugin.inst.RunMainThreadCallbacks(); };

    ASSERT_TRUE(plugin.inst.AudioPortsConfig()->select(plugin.Clap(), 1));
    ASSERT_TRUE(plugin.inst.Activate(48000, 1, 512));
    mainCallbacks();
    audio.Run([&] {
        ASSERT_TRUE(plugin.inst.StartProcessing());
        processBlocks(20);
        plugin.inst.Reset();
        processBlocks(5);
        plugin.inst.StopProcessing();
        events.Clear();
        events.Param(threshold, 0.25, 0);
        plugin.Flush(events);  // an active plug-in is flushed on the audio thread
    });
    mainCallbacks();

    const std::vector<uint8_t> chunk = plugin.inst.SaveState().value();
    EXPECT_TRUE(plugin.inst.LoadState(chunk, 17));
    mainCallbacks();

    audio.Run([&] {
        ASSERT_TRUE(plugin.inst.StartProcessing());
        processBlocks(5);
        plugin.inst.StopProcessing();
    });
    plugin.inst.Deactivate();
    events.Clear();
    events.Param(threshold, 0.75, 0);
    plugin.Flush(events);  // an inactive one on the main thread
    mainCallbacks();

    ASSERT_TRUE(plugin.inst.Activate(96000, 64, 512));
    mainCallbacks();
    audio.Run([&] {
        ASSERT_TRUE(plugin.inst.StartProcessing());
        processBlocks(5);
        plugin.inst.Reset();
        processBlocks(5);
        plugin.inst.StopProcessing();
    });
    mainCallbacks();
    plugin.inst.Deactivate();
}

TEST(ConformanceThreads, HostCallbacksArriveOnTheThreadsTheyBelongTo) {
    Plugin plugin(EHostKind::Full);
    ASSERT_NO_FATAL_FAILURE(RunSession(plugin));
    ExpectCallsOnTheirThreads(plugin.host);
    for (const hostkit::LogEntry& entry : plugin.host.Logs())
        ADD_FAILURE() << "a complete host was warned: " << entry.message;
    EXPECT_EQ(plugin.host.CallCount("latency.changed"), 0u) << "the latency never changes from 0";
    EXPECT_EQ(plugin.host.CallCount("params.rescan"), 1u) << "once per state load";
}

// A scanner-like host answers no thread checks and offers no callbacks; the session still runs.
TEST(ConformanceThreads, SessionRunsOnAHostWithoutExtensions) {
    hostkit::StderrCapture capture;
    {
        Plugin plugin(EHostKind::Bare);
        ASSERT_NO_FATAL_FAILURE(RunSession(plugin));
        for (const hostkit::HostCall& call : plugin.host.Calls())
            EXPECT_EQ(call.name.rfind("host.", 0), 0u) << "called " << call.name << " on a host that does not offer it";
    }
    // Nothing is missing from a host that offers nothing, so there is nothing to warn about.
    EXPECT_EQ(capture.Finish(), "");
}

// The main thread reads, saves and loads while the audio thread processes, as hosts do when a
// project is saved or a preset is chosen during playback.
TEST(ConformanceThreads, MainThreadCallsDuringProcessing) {
    for (EHostKind kind : orvane_test::kHostKinds) {
        SCOPED_TRACE(orvane_test::HostName(kind));
        Plugin plugin(kind);
        plugin.Start(2, 48000, 128);
        const std::vector<uint8_t> quiet = plugin.inst.SaveState().value();
        orvane_test::EventList loud;
        loud.Param(plugin.Info(8).id, 1.0, 0);  // Output at its maximum
        plugin.Flush(loud);
        const std::vector<uint8_t> boosted = plugin.inst.SaveState().value();

        std::atomic<int> problems{0};
        std::thread audio([&] {
            plugin.host.MarkAudioThread();
            orvane_test::Probe probe({2, hostkit::ESampleSize::F64, true}, 128);
            orvane_test::Rng rng(101);
            const hostkit::Signal input = {rng.Noise(128), rng.Noise(128)};
            for (int b = 0; b < 300; ++b) {
                probe.SetInput(input);
                if (!probe.Process(plugin.Clap(), 128).problems.empty()) problems.fetch_add(1);
            }
        });
        for (int i = 0; i < 300; ++i) {
            EXPECT_TRUE(plugin.inst.LoadState(i % 2 ? boosted : quiet));
            EXPECT_TRUE(plugin.inst.SaveState().has_value());
            for (uint32_t p = 0; p < plugin.ParamCount(); ++p)
                EXPECT_TRUE(plugin.inst.Text(plugin.Info(p).id, 0.5).has_value());
        }
        audio.join();
        EXPECT_EQ(problems.load(), 0);
        ExpectCallsOnTheirThreads(plugin.host);
    }
}

}  // namespace
