// The host kit's own behaviour, against small fixture libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "host_test_support.h"
#include "hostkit/hostkit.h"

namespace {

using hostkit::Error;
using hostkit::Library;

std::string load_error(const std::string& path) {
    try {
        Library lib(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(HostkitLibrary, ReportsEachWayLoadingCanFail) {
    host_test::TempDir dir;
    const std::string text = dir.file("text.clap");
    std::ofstream(text) << "not a shared object";

    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {dir.file("missing.clap"), "cannot open plug-in '" + dir.file("missing.clap") + "': No such file"},
        {dir.path(), "it is a directory"},
        {text, "cannot load plug-in '" + text + "'"},
        {NO_ENTRY_PATH, "is not a CLAP plug-in: it exports no clap_entry"},
        {NO_FACTORY_PATH, "offers no plug-in factory"},
    };
    for (const Case& c : cases) EXPECT_NE(load_error(c.path).find(c.expected), std::string::npos) << load_error(c.path);
}

TEST(HostkitLibrary, CreatesAndUnwindsAnInstance) {
    Library lib(FAKE_GAIN_PATH);
    ASSERT_EQ(lib.plugin_count(), 1u);
    EXPECT_STREQ(lib.descriptor(0)->id, "org.orvane.test.gain");
    EXPECT_EQ(lib.descriptor(1), nullptr);

    hostkit::TestHost host;
    EXPECT_THROW(hostkit::Instance(lib, host, "org.orvane.test.GAIN"), Error);
    hostkit::Instance inst(lib, host);
    ASSERT_TRUE(inst.init());
    ASSERT_TRUE(inst.activate(48000, 1, 64));
    ASSERT_TRUE(inst.start_processing());
    // Destroyed while still processing: the wrapper stops and deactivates first.
}

// Both sample sizes, in place and not: a -6 dB gain reaches the output converted correctly.
TEST(HostkitProcess, DeliversEventsAndBuffersOfEveryKind) {
    Library lib(FAKE_GAIN_PATH);
    hostkit::TestHost host;
    for (auto size : {hostkit::SampleSize::F32, hostkit::SampleSize::F64})
        for (bool inPlace : {false, true}) {
            hostkit::Instance inst(lib, host);
            ASSERT_TRUE(inst.init());
            ASSERT_TRUE(inst.audio_ports_config()->select(inst.clap(), 1));
            ASSERT_TRUE(inst.activate(48000, 1, 32));
            ASSERT_TRUE(inst.start_processing());
            hostkit::AudioIO io(2, 32, size, inPlace);
            io.fill_input(0.5);
            hostkit::InputEvents events;
            events.raw(CLAP_EVENT_MIDI, 0, CLAP_CORE_EVENT_SPACE_ID, sizeof(clap_event_midi_t))
                .param_value(0, 0.5, 0, 7)  // foreign space: ignored
                .param_value(0, (-6.0 + 24.0) / 48.0, 0);
            inst.process(io, 32, &events);
            for (uint32_t c = 0; c < 2; ++c) EXPECT_NEAR(io.output(c, 32)[31], 0.5 * std::pow(10.0, -6.0 / 20.0), 1e-7);
        }
}

TEST(HostkitStreams, DeliverInChunksAndFailOnRequest) {
    hostkit::IStream in({1, 2, 3, 4, 5}, 2);
    uint8_t buf[8];
    EXPECT_EQ(in.clap()->read(in.clap(), buf, 8), 2);
    EXPECT_EQ(in.clap()->read(in.clap(), buf, 8), 2);
    EXPECT_EQ(in.clap()->read(in.clap(), buf, 8), 1);
    EXPECT_EQ(in.clap()->read(in.clap(), buf, 8), 0);

    hostkit::IStream failing({1, 2, 3}, hostkit::kUnlimited);
    failing.fail_at_call(1, -5);
    EXPECT_EQ(failing.clap()->read(failing.clap(), buf, 2), 2);
    EXPECT_EQ(failing.clap()->read(failing.clap(), buf, 2), -5);

    hostkit::OStream out(3, 7, 0);
    const uint8_t data[10] = {};
    EXPECT_EQ(out.clap()->write(out.clap(), data, 10), 3);
    EXPECT_EQ(out.clap()->write(out.clap(), data, 10), 3);
    EXPECT_EQ(out.clap()->write(out.clap(), data, 10), 1);
    EXPECT_EQ(out.clap()->write(out.clap(), data, 10), 0);
    EXPECT_EQ(out.bytes().size(), 7u);
}

TEST(HostkitHost, AnswersThreadChecksAndRecordsCalls) {
    hostkit::TestHost host;
    const clap_host_t* h = host.clap();
    const auto* tc = static_cast<const clap_host_thread_check_t*>(h->get_extension(h, CLAP_EXT_THREAD_CHECK));
    ASSERT_NE(tc, nullptr);
    EXPECT_TRUE(tc->is_main_thread(h));
    EXPECT_FALSE(tc->is_audio_thread(h));
    {
        hostkit::AudioThread audio(host);
        bool main = true, isAudio = false;
        audio.run([&] {
            main = tc->is_main_thread(h);
            isAudio = tc->is_audio_thread(h);
            static_cast<const clap_host_latency_t*>(h->get_extension(h, CLAP_EXT_LATENCY))->changed(h);
        });
        EXPECT_FALSE(main);
        EXPECT_TRUE(isAudio);
    }
    const auto calls = host.calls("latency.changed");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].on_audio_thread);
    EXPECT_FALSE(calls[0].on_main_thread);

    hostkit::TestHost partial([] {
        hostkit::HostConfig c;
        c.params = hostkit::Offer::Partial;
        return c;
    }());
    const clap_host_t* p = partial.clap();
    const auto* params = static_cast<const clap_host_params_t*>(p->get_extension(p, CLAP_EXT_PARAMS));
    ASSERT_NE(params, nullptr);
    EXPECT_NE(params->rescan, nullptr);
    EXPECT_EQ(params->request_flush, nullptr);

    hostkit::TestHost bare(hostkit::HostConfig::bare());
    const clap_host_t* b = bare.clap();
    for (const char* id : {CLAP_EXT_LOG, CLAP_EXT_THREAD_CHECK, CLAP_EXT_PARAMS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL,
                           CLAP_EXT_GUI, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS})
        EXPECT_EQ(b->get_extension(b, id), nullptr) << id;
}

}  // namespace
