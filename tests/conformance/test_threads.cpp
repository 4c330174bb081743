// Threads as a host runs them: main-thread calls on the test's main thread, audio calls on a thread of
// their own that the host knows as its audio thread. Every callback the plug-in makes into the host
// must come from a thread that callback allows.
#include <atomic>
#include <cmath>
#include <thread>

#include "probe.h"

namespace {

using conf::HostKind;
using conf::Plugin;

enum class Where { Main, Audio, NotAudio, Any };

struct Rule {
    const char* call;
    Where where;
};

// Every callback the recording host knows, with the thread it may be called on.
constexpr Rule kRules[] = {
    {"latency.changed", Where::Main},
    {"tail.changed", Where::Audio},
    {"params.rescan", Where::Main},
    {"params.clear", Where::Main},
    {"params.request_flush", Where::NotAudio},
    {"gui.resize_hints_changed", Where::Any},
    {"gui.request_resize", Where::Any},
    {"gui.request_show", Where::Any},
    {"gui.request_hide", Where::Any},
    {"gui.closed", Where::Main},
    {"state.mark_dirty", Where::Main},
    {"audio_ports.is_rescan_flag_supported", Where::Main},
    {"audio_ports.rescan", Where::Main},
    {"audio_ports_config.rescan", Where::Main},
    {"timer.register", Where::Main},
    {"timer.unregister", Where::Main},
    {"posix_fd.register", Where::Main},
    {"posix_fd.modify", Where::Main},
    {"posix_fd.unregister", Where::Main},
    {"host.request_restart", Where::Any},
    {"host.request_process", Where::Any},
    {"host.request_callback", Where::Any},
};

void expect_calls_on_their_threads(const hostkit::TestHost& host) {
    for (const hostkit::HostCall& call : host.calls()) {
        const Rule* rule = nullptr;
        for (const Rule& r : kRules)
            if (call.name == r.call) rule = &r;
        if (!rule) {
            ADD_FAILURE() << "unexpected host call " << call.name;
            continue;
        }
        switch (rule->where) {
            case Where::Main:
                EXPECT_TRUE(call.on_main_thread) << call.name << " off the main thread";
                break;
            case Where::Audio:
                EXPECT_TRUE(call.on_audio_thread) << call.name << " off the audio thread";
                break;
            case Where::NotAudio:
                EXPECT_FALSE(call.on_audio_thread) << call.name << " on the audio thread";
                break;
            case Where::Any:
                break;
        }
    }
}

// A whole session: activation, processing with automation, reset, flushes on both threads while not
// processing, state save and load, re-activation at another rate, and destruction.
void run_session(Plugin& plugin) {
    hostkit::AudioThread audio(plugin.host);
    constexpr uint32_t kBlock = 256;
    conf::Probe probe({2, hostkit::SampleSize::F32, false}, 512);
    conf::Rng rng(91);
    conf::EventList events;
    const clap_id threshold = plugin.info(0).id, active = plugin.info(10).id;

    auto process_blocks = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            events.clear();
            events.param(threshold, rng.uniform(0, 1), rng.below(kBlock));
            events.param(active, b % 2, rng.below(kBlock));
            probe.set_input({rng.noise(kBlock), rng.noise(kBlock)});
            EXPECT_TRUE(conf::clean(probe.process(plugin.clap(), kBlock, events.clap())));
        }
    };
    auto main_callbacks = [&] { plugin.inst.run_main_thread_callbacks(); };

    ASSERT_TRUE(plugin.inst.audio_ports_config()->select(plugin.clap(), 1));
    ASSERT_TRUE(plugin.inst.activate(48000, 1, 512));
    main_callbacks();
    audio.run([&] {
        ASSERT_TRUE(plugin.inst.start_processing());
        process_blocks(20);
        plugin.inst.reset();
        process_blocks(5);
        plugin.inst.stop_processing();
        events.clear();
        events.param(threshold, 0.25, 0);
        plugin.flush(events);  // an active plug-in is flushed on the audio thread
    });
    main_callbacks();

    const std::vector<uint8_t> chunk = plugin.inst.save_state().value();
    EXPECT_TRUE(plugin.inst.load_state(chunk, 17));
    main_callbacks();

    audio.run([&] {
        ASSERT_TRUE(plugin.inst.start_processing());
        process_blocks(5);
        plugin.inst.stop_processing();
    });
    plugin.inst.deactivate();
    events.clear();
    events.param(threshold, 0.75, 0);
    plugin.flush(events);  // an inactive one on the main thread
    main_callbacks();

    ASSERT_TRUE(plugin.inst.activate(96000, 64, 512));
    main_callbacks();
    audio.run([&] {
        ASSERT_TRUE(plugin.inst.start_processing());
        process_blocks(5);
        plugin.inst.reset();
        process_blocks(5);
        plugin.inst.stop_processing();
    });
    main_callbacks();
    plugin.inst.deactivate();
}

TEST(ConformanceThreads, HostCallbacksArriveOnTheThreadsTheyBelongTo) {
    Plugin plugin(HostKind::Full);
    ASSERT_NO_FATAL_FAILURE(run_session(plugin));
    expect_calls_on_their_threads(plugin.host);
    for (const hostkit::LogEntry& entry : plugin.host.logs())
        ADD_FAILURE() << "a complete host was warned: " << entry.message;
    EXPECT_EQ(plugin.host.call_count("latency.changed"), 0u) << "the latency never changes from 0";
    EXPECT_EQ(plugin.host.call_count("params.rescan"), 1u) << "once per state load";
}

// A scanner-like host answers no thread checks and offers no callbacks; the session still runs.
TEST(ConformanceThreads, SessionRunsOnAHostWithoutExtensions) {
    hostkit::StderrCapture capture;
    {
        Plugin plugin(HostKind::Bare);
        ASSERT_NO_FATAL_FAILURE(run_session(plugin));
        for (const hostkit::HostCall& call : plugin.host.calls())
            EXPECT_EQ(call.name.rfind("host.", 0), 0u) << "called " << call.name << " on a host that does not offer it";
    }
    // Nothing is missing from a host that offers nothing, so there is nothing to warn about.
    EXPECT_EQ(capture.finish(), "");
}

// The main thread reads, saves and loads while the audio thread processes, as hosts do when a
// project is saved or a preset is chosen during playback.
TEST(ConformanceThreads, MainThreadCallsDuringProcessing) {
    for (HostKind kind : conf::kHostKinds) {
        SCOPED_TRACE(conf::host_name(kind));
        Plugin plugin(kind);
        plugin.start(2, 48000, 128);
        const std::vector<uint8_t> quiet = plugin.inst.save_state().value();
        conf::EventList loud;
        loud.param(plugin.info(8).id, 1.0, 0);  // Output at its maximum
        plugin.flush(loud);
        const std::vector<uint8_t> boosted = plugin.inst.save_state().value();

        std::atomic<int> problems{0};
        std::thread audio([&] {
            plugin.host.mark_audio_thread();
            conf::Probe probe({2, hostkit::SampleSize::F64, true}, 128);
            conf::Rng rng(101);
            const hostkit::Signal input = {rng.noise(128), rng.noise(128)};
            for (int b = 0; b < 300; ++b) {
                probe.set_input(input);
                if (!probe.process(plugin.clap(), 128).problems.empty()) problems.fetch_add(1);
            }
        });
        for (int i = 0; i < 300; ++i) {
            EXPECT_TRUE(plugin.inst.load_state(i % 2 ? boosted : quiet));
            EXPECT_TRUE(plugin.inst.save_state().has_value());
            for (uint32_t p = 0; p < plugin.param_count(); ++p)
                EXPECT_TRUE(plugin.inst.text(plugin.info(p).id, 0.5).has_value());
        }
        audio.join();
        EXPECT_EQ(problems.load(), 0);
        expect_calls_on_their_threads(plugin.host);
    }
}

}  // namespace
