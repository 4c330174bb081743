// The host kit's own behaviour, against small fixture libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "host_test_support.h"
#include "hostkit/hostkit.h"

namespace {

using hostkit::Error;
using hostkit::Library;

// Loads the library only to get the message of the Error it throws. An exception of another type
// passes through and fails the calling test.
std::string LoadError(const std::string& path) {
    try {
        Library lib(path);
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

TEST(HostkitLibrary, ReportsEachWayLoadingCanFail) {
    orvane_test::TempDir dir;
    // The ofstream is a temporary that closes at the end of its statement, so the text is on disk
    // before the file is loaded.
    const std::string text = dir.File("text.clap");
    std::ofstream(text) << "not a shared object";

    struct Case {
        std::string path;
        std::string expected;
    };
    // The cases go one step further into loading each time: no file, a directory, a file that is
    // no shared object, a library without clap_entry, and an entry without a plug-in factory. Each
    // expected text is only a fragment of the message.
    const Case cases[] = {
        {dir.File("missing.clap"), "cannot open plug-in '" + dir.File("missing.clap") + "': No such file"},
        {dir.Path(), "it is a directory"},
        {text, "cannot load plug-in '" + text + "'"},
        {NO_ENTRY_PATH, "is not a CLAP plug-in: it exports no clap_entry"},
        {NO_FACTORY_PATH, "offers no plug-in factory"},
    };
    // The second LoadError call runs only when the check fails, to print the message that was
    // really given.
    for (const Case& c : cases) EXPECT_NE(LoadError(c.path).find(c.expected), std::string::npos) << LoadError(c.path);
}

TEST(HostkitLibrary, CreatesAndUnwindsAnInstance) {
    Library lib(FAKE_GAIN_PATH);
    ASSERT_EQ(lib.PluginCount(), 1u);
    EXPECT_STREQ(lib.Descriptor(0)->id, "org.orvane.test.gain");
    EXPECT_EQ(lib.Descriptor(1), nullptr);

    hostkit::TestHost host;
    // The id differs from the real one only in case, so this fails if ids are compared without
    // regard to case.
    EXPECT_THROW(hostkit::Instance(lib, host, "org.orvane.test.GAIN"), Error);
    // Declared after lib and host, so it is destroyed before them and can still call into both
    // while it unwinds.
    hostkit::Instance inst(lib, host);
    ASSERT_TRUE(inst.Init());
    ASSERT_TRUE(inst.Activate(48000, 1, 64));
    ASSERT_TRUE(inst.StartProcessing());
    // Destroyed while still processing: the wrapper stops and deactivates first.
}

// Both sample sizes, in place and not: a -6 dB gain reaches the output converted correctly.
TEST(HostkitProcess, DeliversEventsAndBuffersOfEveryKind) {
    Library lib(FAKE_GAIN_PATH);
    hostkit::TestHost host;
    for (auto size : {hostkit::ESampleSize::F32, hostkit::ESampleSize::F64})
        for (bool inPlace : {false, true}) {
            hostkit::Instance inst(lib, host);
            ASSERT_TRUE(inst.Init());
            // The configuration is selected before Activate because CLAP allows the change only
            // while the plug-in is deactivated.
            ASSERT_TRUE(inst.AudioPortsConfig()->select(inst.Clap(), 1));
            ASSERT_TRUE(inst.Activate(48000, 1, 32));
            ASSERT_TRUE(inst.StartProcessing());
            hostkit::AudioIO io(2, 32, size, inPlace);
            io.FillInput(0.5);
            hostkit::InputEvents events;
            // The normalized value covers 48 dB from -24 dB up, so -6 dB is (-6 + 24) / 48 =
            // 0.375. All three events are at time 0, which keeps the list in the time order CLAP
            // requires.
            events.Raw(CLAP_EVENT_MIDI, 0, CLAP_CORE_EVENT_SPACE_ID, sizeof(clap_event_midi_t))
                .ParamValue(0, 0.5, 0, 7)  // foreign space: ignored
                .ParamValue(0, (-6.0 + 24.0) / 48.0, 0);
            inst.Process(io, 32, &events);
            // The last frame of the block is checked in both channels: 0.5 * 10^(-0.3) is about
            // 0.2506. The tolerance leaves room for 32-bit float rounding.
            for (uint32_t c = 0; c < 2; ++c) EXPECT_NEAR(io.Output(c, 32)[31], 0.5 * std::pow(10.0, -6.0 / 20.0), 1e-7);
        }
}

TEST(HostkitStreams, DeliverInChunksAndFailOnRequest) {
    // Five bytes in chunks of at most 2 arrive as 2, 2 and 1, although each read asks for 8. The 0
    // after them is CLAP's end of stream.
    hostkit::IStream in({1, 2, 3, 4, 5}, 2);
    uint8_t buf[8];
    EXPECT_EQ(in.Clap()->read(in.Clap(), buf, 8), 2);
    EXPECT_EQ(in.Clap()->read(in.Clap(), buf, 8), 2);
    EXPECT_EQ(in.Clap()->read(in.Clap(), buf, 8), 1);
    EXPECT_EQ(in.Clap()->read(in.Clap(), buf, 8), 0);

    hostkit::IStream failing({1, 2, 3}, hostkit::kUnlimited);
    // Calls count from 0, so call 1 is the second read: the first still delivers its two bytes,
    // and the next returns -5.
    failing.FailAtCall(1, -5);
    EXPECT_EQ(failing.Clap()->read(failing.Clap(), buf, 2), 2);
    EXPECT_EQ(failing.Clap()->read(failing.Clap(), buf, 2), -5);

    // Chunks of 3 and room for 7 bytes in all: writes of 10 are taken as 3, 3 and 1, then 0 once
    // the stream is full.
    hostkit::OStream out(3, 7, 0);
    const uint8_t data[10] = {};
    EXPECT_EQ(out.Clap()->write(out.Clap(), data, 10), 3);
    EXPECT_EQ(out.Clap()->write(out.Clap(), data, 10), 3);
    EXPECT_EQ(out.Clap()->write(out.Clap(), data, 10), 1);
    EXPECT_EQ(out.Clap()->write(out.Clap(), data, 10), 0);
    EXPECT_EQ(out.Bytes().size(), 7u);
}

TEST(HostkitHost, AnswersThreadChecksAndRecordsCalls) {
    hostkit::TestHost host;
    const clap_host_t* h = host.Clap();
    const auto* tc = static_cast<const clap_host_thread_check_t*>(h->get_extension(h, CLAP_EXT_THREAD_CHECK));
    ASSERT_NE(tc, nullptr);
    EXPECT_TRUE(tc->is_main_thread(h));
    EXPECT_FALSE(tc->is_audio_thread(h));
    {
        hostkit::AudioThread audio(host);
        // Both start as the opposite of what is expected, so the checks fail if the function given
        // to Run is not called. They are read right after Run, which must therefore have finished
        // the function by the time it returns.
        bool main = true, isAudio = false;
        audio.Run([&] {
            main = tc->is_main_thread(h);
            isAudio = tc->is_audio_thread(h);
            static_cast<const clap_host_latency_t*>(h->get_extension(h, CLAP_EXT_LATENCY))->changed(h);
        });
        EXPECT_FALSE(main);
        EXPECT_TRUE(isAudio);
    }
    // The call made on the audio thread above has to be recorded once, along with the thread it
    // came from.
    const auto calls = host.Calls("latency.changed");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].on_audio_thread);
    EXPECT_FALSE(calls[0].on_main_thread);

    // A partial offer hands out the extension's struct with a function pointer left null, so a
    // plug-in has to check the function as well as the extension.
    hostkit::TestHost partial([] {
        hostkit::HostConfig c;
        c.params = hostkit::EOffer::Partial;
        return c;
    }());
    const clap_host_t* p = partial.Clap();
    const auto* params = static_cast<const clap_host_params_t*>(p->get_extension(p, CLAP_EXT_PARAMS));
    ASSERT_NE(params, nullptr);
    EXPECT_NE(params->rescan, nullptr);
    EXPECT_EQ(params->request_flush, nullptr);

    // A bare host answers null for each of these extensions, which is the least a plug-in must be
    // able to live with.
    hostkit::TestHost bare(hostkit::HostConfig::Bare());
    const clap_host_t* b = bare.Clap();
    for (const char* id : {CLAP_EXT_LOG, CLAP_EXT_THREAD_CHECK, CLAP_EXT_PARAMS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL,
                           CLAP_EXT_GUI, CLAP_EXT_STATE, CLAP_EXT_AUDIO_PORTS})
        EXPECT_EQ(b->get_extension(b, id), nullptr) << id;
}

}  // namespace
