// Orvane's processing frame as a host drives it: ports and configurations, sample sizes, process
// status, sample-accurate events, render mode, latency, and the warnings for incomplete hosts.
#include "orvane_rig.h"

namespace {

using namespace orvane_test;
using hostkit::AudioIO;
using hostkit::EOffer;
using hostkit::ESampleSize;
using hostkit::InputEvents;

constexpr uint32_t kBlock = 256;

// Loud enough to be compressed by several dB at the default settings.
hostkit::Signal LoudStereo(size_t frames) {
    return {Square(0.9, 48, frames), Square(0.7, 64, frames, 5)};
}

TEST(OrvanePorts, StereoUntilMonoIsSelected) {
    Rig rig;
    const auto* ports = rig.inst.AudioPorts();
    const auto* configs = rig.inst.AudioPortsConfig();
    const clap_plugin_t* p = rig.inst.Clap();

    // Checks both directions against the configuration now in force. It returns nothing, which the
    // ASSERT macros inside need; a failed one leaves only this lambda, and the test goes on.
    auto expectPorts = [&](uint32_t channels) {
        for (bool input : {true, false}) {
            SCOPED_TRACE(input ? "input" : "output");
            ASSERT_EQ(ports->count(p, input), 1u);
            clap_audio_port_info_t info{};
            ASSERT_TRUE(ports->get(p, 0, input, &info));
            EXPECT_EQ(info.id, 0u);
            EXPECT_STREQ(info.name, input ? "Input" : "Output");
            EXPECT_EQ(info.flags, 15u);
            EXPECT_EQ(info.channel_count, channels);
            EXPECT_STREQ(info.port_type, channels == 1 ? "mono" : "stereo");
            EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
            EXPECT_FALSE(ports->get(p, 1, input, &info));
        }
    };
    // Most hosts never select a configuration: a bus compressor must come up stereo.
    expectPorts(2);
    ASSERT_TRUE(configs->select(p, 0));
    expectPorts(1);
    // An unknown id is refused and leaves the selection alone: mono was chosen before, so mono
    // must still be reported.
    EXPECT_FALSE(configs->select(p, 2));
    expectPorts(1);
    ASSERT_TRUE(configs->select(p, 1));
    expectPorts(2);

    ASSERT_EQ(configs->count(p), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
        clap_audio_ports_config_t c{};
        ASSERT_TRUE(configs->get(p, i, &c));
        // Ids equal indexes, and the channel count is the id plus one: configuration 0 is "1-1"
        // mono, configuration 1 is "2-2" stereo. The select calls above rely on it.
        EXPECT_EQ(c.id, i);
        EXPECT_STREQ(c.name, i == 0 ? "1-1" : "2-2");
        EXPECT_EQ(c.input_port_count, 1u);
        EXPECT_EQ(c.output_port_count, 1u);
        EXPECT_TRUE(c.has_main_input);
        EXPECT_TRUE(c.has_main_output);
        EXPECT_EQ(c.main_input_channel_count, i + 1);
        EXPECT_EQ(c.main_output_channel_count, i + 1);
        EXPECT_STREQ(c.main_input_port_type, i == 0 ? "mono" : "stereo");
        EXPECT_STREQ(c.main_output_port_type, i == 0 ? "mono" : "stereo");
    }
    clap_audio_ports_config_t c{};
    EXPECT_FALSE(configs->get(p, 2, &c));
}

// One host, four buffer arrangements: the 32-bit results are the 64-bit results rounded to float.
TEST(OrvaneProcess, SampleSizesAndInPlaceGiveTheSameAudio) {
    hostkit::Signal input = LoudStereo(20 * kBlock);
    for (auto& ch : input)
        for (double& v : ch) v = float(v);  // representable in both sizes

    // Each arrangement gets a new instance, since the compressor carries state from block to block
    // and a used one would start from another gain.
    auto render = [&](ESampleSize size, bool inPlace) {
        Rig rig;
        rig.Start(2);
        AudioIO io(2, kBlock, size, inPlace);
        return hostkit::ProcessSignal(rig.inst, io, input, kBlock);
    };
    const hostkit::Signal ref = render(ESampleSize::F64, false);
    EXPECT_EQ(render(ESampleSize::F64, true), ref);
    for (bool inPlace : {false, true}) {
        // Equality after rounding needs both sizes to run through the same double arithmetic;
        // computing in float would build up errors of its own.
        const hostkit::Signal out32 = render(ESampleSize::F32, inPlace);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < ref[c].size(); ++i)
                ASSERT_EQ(out32[c][i], double(float(ref[c][i]))) << "channel " << c << " frame " << i;
    }
    // Compression is at work, so the comparison is not between two copies of the input.
    EXPECT_LT(std::fabs(ref[0].back()), 0.8);
}

TEST(OrvaneProcess, MonoProcessesOneChannel) {
    Rig rig;
    rig.Start(1);
    AudioIO io(1, kBlock, ESampleSize::F64);
    const hostkit::Signal out = hostkit::ProcessSignal(rig.inst, io, {Square(0.9, 48, 40 * kBlock)}, kBlock);
    // The input sits at 0.9, so an output below 0.8 shows a gain drop of at least 1 dB. The lower
    // bound rules out silence.
    EXPECT_LT(std::fabs(out[0].back()), 0.8);
    EXPECT_GT(std::fabs(out[0].back()), 0.1);
}

TEST(OrvaneProcess, StatusDependsOnTheHostTailExtension) {
    struct Case {
        EOffer tail;
        clap_process_status status;
    };
    // Partial must give the same status as None: a tail extension that is only partly there counts
    // as absent. The reported tail is 0 in each case.
    for (const Case c : {Case{EOffer::Full, CLAP_PROCESS_TAIL}, Case{EOffer::None, CLAP_PROCESS_CONTINUE_IF_NOT_QUIET},
                         Case{EOffer::Partial, CLAP_PROCESS_CONTINUE_IF_NOT_QUIET}}) {
        hostkit::HostConfig config;
        config.tail = c.tail;
        Rig rig(config);
        rig.Start(2);
        AudioIO io(2, kBlock, ESampleSize::F32);
        EXPECT_EQ(rig.inst.Process(io, kBlock), c.status) << int(c.tail);
        EXPECT_EQ(rig.inst.Tail()->get(rig.inst.Clap()), 0u);
    }
}

TEST(OrvaneProcess, BareHostRunsTheWholeLifecycle) {
    Rig rig(hostkit::HostConfig::Bare());
    rig.Start(2);
    AudioIO io(2, kBlock, ESampleSize::F64);
    InputEvents events;
    events.ParamValue(kThreshold, 0.2, 10);
    EXPECT_EQ(rig.inst.Process(io, kBlock, &events), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    EXPECT_TRUE(rig.inst.State()->save(rig.inst.Clap(), hostkit::OStream().Clap()));
    // A plug-in must stop processing before it is deactivated, and be inactive before it is
    // activated again. The second activation uses another rate and block range, so it cannot just
    // rest on the first setup.
    rig.inst.StopProcessing();
    rig.inst.Deactivate();
    EXPECT_TRUE(rig.inst.Activate(44100, 1, 128));
}

// Two identical instances run the same loud signal; the second gets events in block 10. The frame at
// which their outputs part shows where the plug-in applied the event.
class EventTiming : public ::testing::Test {
protected:
    // Ten blocks of 256 let the compressor settle into gain reduction, so the event block starts
    // at frame 2560. Without reduction the compressed and the dry signal would be alike and a mix
    // change would not show.
    static constexpr size_t kWarmBlocks = 10;

    // Returns the first frame of block kWarmBlocks at which the two outputs differ, or kBlock.
    size_t FirstDifference(const InputEvents& events, uint32_t frames = kBlock) {
        Rig a, b;
        a.Start(2);
        b.Start(2);
        AudioIO ioA(2, kBlock, ESampleSize::F64), ioB(2, kBlock, ESampleSize::F64);
        const hostkit::Signal input = LoudStereo((kWarmBlocks + 1) * kBlock);
        for (size_t block = 0; block <= kWarmBlocks; ++block) {
            const uint32_t n = block == kWarmBlocks ? frames : kBlock;
            for (uint32_t c = 0; c < 2; ++c) {
                const auto slice = std::span(input[c]).subspan(block * kBlock, n);
                ioA.SetInput(c, slice);
                ioB.SetInput(c, slice);
            }
            a.inst.Process(ioA, n);
            b.inst.Process(ioB, n, block == kWarmBlocks ? &events : nullptr);
        }
        lastValue = b.Value(kMix);
        for (uint32_t c = 0; c < 2; ++c) {
            const auto outA = ioA.Output(c, frames), outB = ioB.Output(c, frames);
            for (size_t i = 0; i < frames; ++i)
                if (outA[i] != outB[i]) return i;
        }
        // No difference gives the length of the event block, one past its last frame, so it cannot
        // be mistaken for a hit.
        return frames;
    }

    double lastValue = -1;
};

TEST_F(EventTiming, ChangeStartsAtItsSampleOffset) {
    // The first and last frames of the block are included, where an off-by-one would show: an
    // event at 255 applied one frame late would give 256. Mix at 0 swaps the compressed signal for
    // the input, and the outputs must part on that very frame.
    for (uint32_t offset : {0u, 1u, 100u, 255u}) {
        InputEvents events;
        events.ParamValue(kMix, 0.0, offset);
        EXPECT_EQ(FirstDifference(events), offset);
        EXPECT_EQ(lastValue, 0.0);
    }
}

TEST_F(EventTiming, EventsOnOtherParametersDoNotDisturb) {
    InputEvents events;
    events.ParamValue(kMix, 0.0, 200).ParamValue(kThreshold, 0.5, 50).ParamValue(kMix, 1.0, 50, 3);
    // The other two events sit at offset 50, so a result of 50 would mean that one of them reached
    // the audio.
    EXPECT_EQ(FirstDifference(events), 200u);
}

TEST_F(EventTiming, LaterOfTwoEventsAtTheSameOffsetWins) {
    // Mix goes to 0 and straight back to 1, its value in the untouched instance, so the outputs do
    // not part and the result is kBlock.
    InputEvents restore;
    restore.ParamValue(kMix, 0.0, 100).ParamValue(kMix, 1.0, 100);
    EXPECT_EQ(FirstDifference(restore), size_t(kBlock));
    EXPECT_EQ(lastValue, 1.0);

    // The reverse order ends at 0 and must part at 100. Together the two pairs tell last-wins from
    // first-wins and from a fixed preference for either value.
    InputEvents drop;
    drop.ParamValue(kMix, 1.0, 100).ParamValue(kMix, 0.0, 100);
    EXPECT_EQ(FirstDifference(drop), 100u);
    EXPECT_EQ(lastValue, 0.0);
}

TEST_F(EventTiming, EventBeyondTheMaximumBlockAppliesFromTheFirstFrame) {
    InputEvents events;
    // An offset of 600 is past this block of 256 frames too. The event is neither dropped nor held
    // for a later block, but takes effect at once.
    events.ParamValue(kMix, 0.0, 600);  // the maximum block is 512
    EXPECT_EQ(FirstDifference(events), 0u);
    EXPECT_EQ(lastValue, 0.0);
}

TEST(OrvaneProcess, BypassPassesTheInputExactlyAfterFiveMilliseconds) {
    Rig rig;
    rig.Start(2);
    AudioIO io(2, 512, ESampleSize::F64);
    const hostkit::Signal input = LoudStereo(512);
    io.SetInput(0, input[0]);
    io.SetInput(1, input[1]);
    InputEvents events;
    events.ParamValue(kActive, 0.0, 0);
    rig.inst.Process(io, 512, &events);
    // At 48 kHz, 5 ms is 240 frames. Frame 200 is still a blend of processed and input signal;
    // from frame 240 the output has to match the input to the last bit, not just closely.
    for (uint32_t c = 0; c < 2; ++c) {
        const auto out = io.Output(c, 512);
        EXPECT_NE(out[200], input[c][200]);  // still ramping
        for (size_t i = 240; i < 512; ++i) ASSERT_EQ(out[i], input[c][i]) << c << "," << i;
    }
}

// Active ramps over 5 ms of the rate given at activation; a rate of 1000 Hz or less counts as 48 kHz.
TEST(OrvaneProcess, ActivationRateSetsTheBypassRamp) {
    struct Case {
        double rate;
        size_t rampFrames;
    };
    // Five milliseconds at 96000 Hz is 480 frames; at 44100 Hz it is 220.5, so frame 221 is the
    // first past the ramp. Taken literally, 1000 Hz would give 5 frames; counted as 48 kHz it
    // gives 240.
    for (const Case c : {Case{96000, 480}, Case{44100, 221}, Case{48000, 240}, Case{1000, 240}, Case{250, 240}}) {
        SCOPED_TRACE(c.rate);
        Rig rig;
        rig.Start(1, c.rate, 1024);
        AudioIO io(1, 1024, ESampleSize::F64);
        const auto input = Square(0.9, 48, 1024);
        io.SetInput(0, input);
        InputEvents events;
        events.ParamValue(kActive, 0.0, 0);
        rig.inst.Process(io, 1024, &events);
        const auto out = io.Output(0, 1024);
        // Ten frames before the end the blend must still show, which bounds the ramp length from
        // below; the loop after it bounds it from above.
        EXPECT_NE(out[c.rampFrames - 10], input[c.rampFrames - 10]);
        for (size_t i = c.rampFrames; i < 1024; ++i) ASSERT_EQ(out[i], input[i]) << i;
    }
}

// A reset starts the smoothed controls at the settings: with Active off, the output is the input
// from the first frame after it, with no ramp from a processed default.
TEST(OrvaneProcess, ResetStartsTheControlsAtTheSettings) {
    Rig rig;
    // Set before Start, so the first pass checks that activation already starts the controls at
    // the settings; the second does the same for an explicit reset. With a 5 ms ramp, frames
    // before 240 would differ from the input.
    rig.Set(kActive, 0);
    rig.Start(1);
    AudioIO io(1, 512, ESampleSize::F64);
    const auto input = Square(0.9, 48, 512);
    io.SetInput(0, input);
    rig.inst.Process(io, 512);
    for (size_t i = 0; i < 512; ++i) ASSERT_EQ(io.Output(0, 512)[i], input[i]) << i;
    rig.inst.Reset();
    rig.inst.Process(io, 512);
    const auto out = io.Output(0, 512);
    for (size_t i = 0; i < 512; ++i) ASSERT_EQ(out[i], input[i]) << i;
}

TEST(OrvaneProcess, HostChangesAreNotEchoedAsOutputEvents) {
    Rig rig;
    hostkit::OutputEvents out;
    InputEvents events;
    events.GestureBegin(kMix).ParamValue(kMix, 0.3, 0).GestureEnd(kMix).ParamValue(kMode, 1, 5);
    rig.inst.Flush(events, &out);
    rig.Start(2);
    AudioIO io(2, kBlock, ESampleSize::F32);
    rig.inst.Process(io, kBlock, &events, &out);
    // One list collects the output of both the flush and the process call. A preset load does send
    // events and asks for a flush, because the host did not make that change itself; here it
    // already knows the values.
    EXPECT_EQ(out.size(), 0u);
    EXPECT_EQ(rig.host.CallCount("params.request_flush"), 0u);
}

TEST(OrvaneProcess, NonFiniteInputComesOutFinite) {
    Rig rig;
    rig.Start(2);
    AudioIO io(2, kBlock, ESampleSize::F32);
    std::vector<double> bad = Square(0.9, 48, kBlock);
    bad[3] = NAN;
    bad[10] = INFINITY;
    bad[11] = -INFINITY;
    // The bad samples come again in four blocks: a NaN that got into state kept between blocks
    // could stay there and show only in a later one.
    for (int block = 0; block < 4; ++block) {
        io.SetInput(0, bad);
        io.SetInput(1, bad);
        rig.inst.Process(io, kBlock);
        for (uint32_t c = 0; c < 2; ++c)
            for (double v : io.Output(c, kBlock)) ASSERT_TRUE(std::isfinite(v));
    }
}

TEST(OrvaneProcess, EmptyCallWritesNothing) {
    Rig rig;
    rig.Start(2);
    AudioIO io(2, kBlock, ESampleSize::F64);
    // The poison is the 1234.5 compared below, over the whole buffer, so a write to even one frame
    // shows.
    io.PoisonOutput();
    rig.inst.Process(io, 0);
    EXPECT_EQ(io.Output(0, kBlock), std::vector<double>(kBlock, 1234.5));
}

TEST(OrvaneRender, ModesAndTheWarningForAnUnknownOne) {
    Rig rig;
    const auto* render = rig.inst.Render();
    const clap_plugin_t* p = rig.inst.Clap();
    EXPECT_FALSE(render->has_hard_realtime_requirement(p));
    EXPECT_TRUE(render->set(p, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE(render->set(p, CLAP_RENDER_REALTIME));
    EXPECT_EQ(rig.host.Logs().size(), 0u);
    EXPECT_FALSE(render->set(p, 2));
    ASSERT_EQ(rig.host.Logs().size(), 1u);
    EXPECT_EQ(rig.host.Logs()[0].severity, CLAP_LOG_HOST_MISBEHAVING);
    EXPECT_EQ(rig.host.Logs()[0].message, "host called clap_plugin_render.set_mode with an unknown mode : 2");

    // Without a host log the same message goes to stderr. The mode here is -1, so values both
    // above and below the known modes are tried.
    Rig noLog(With([](hostkit::HostConfig& c) { c.log = false; }));
    hostkit::StderrCapture capture;
    EXPECT_FALSE(noLog.inst.Render()->set(noLog.inst.Clap(), -1));
    EXPECT_NE(capture.Finish().find("host called clap_plugin_render.set_mode with an unknown mode : -1"),
              std::string::npos);
}

// The latency is always 0, which a host knows before the first activation: no notice is ever sent,
// across activations, resets and a host that restarts the plug-in from inside the notice.
TEST(OrvaneLatency, ZeroAndNeverAnnounced) {
    Rig rig;
    int depth = 0;
    // Would restart the plug-in from inside a latency notice. The count stops this after four,
    // since a plug-in that sends a notice on activation would otherwise recurse without end. Other
    // host calls leave depth alone, as the name is tested first.
    rig.host.SetCallObserver([&](const hostkit::HostCall& call) {
        if (call.name != "latency.changed" || ++depth > 4) return;
        rig.inst.Deactivate();
        EXPECT_TRUE(rig.inst.Activate(48000, 1, 1024));
    });
    for (int cycle = 0; cycle < 3; ++cycle) {
        rig.Start(2);
        EXPECT_EQ(rig.inst.Latency()->get(rig.inst.Clap()), 0u);
        {
            hostkit::AudioThread audio(rig.host);
            AudioIO io(2, kBlock, ESampleSize::F32);
            audio.Run([&] {
                rig.inst.Process(io, kBlock);
                rig.inst.Reset();
                rig.inst.Process(io, kBlock);
            });
        }
        // A notice held back for the main thread would come out here, while the plug-in is still
        // active.
        rig.inst.RunMainThreadCallbacks();
        rig.inst.StopProcessing();
        rig.inst.Deactivate();
    }
    EXPECT_EQ(rig.host.CallCount("latency.changed"), 0u);
    EXPECT_EQ(depth, 0);
}

// Each gap in a host extension is reported once it matters, as a host-misbehaving warning, and
// the plug-in carries on as if the extension were absent.
TEST(OrvaneHostGaps, PartialExtensionsAreReported) {
    struct Case {
        const char* name;
        void (*edit)(hostkit::HostConfig&);
        const char* warning;
    };
    const Case cases[] = {
        {"latency", [](hostkit::HostConfig& c) { c.latency = EOffer::Partial; },
         "clap_host_latency is partially implemented"},
        {"tail", [](hostkit::HostConfig& c) { c.tail = EOffer::Partial; }, "clap_host_tail is partially implemented"},
        {"params", [](hostkit::HostConfig& c) { c.params = EOffer::Partial; },
         "clap_host_params is partially implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool log : {true, false}) {
            hostkit::HostConfig config = With(c.edit);
            config.log = log;
            Rig rig(config);
            hostkit::StderrCapture capture;
            rig.Start(2);
            AudioIO io(2, kBlock, ESampleSize::F32);
            rig.inst.Process(io, kBlock);
            // A successful state load is what needs the params extension.
            EXPECT_TRUE(rig.inst.LoadState(*rig.inst.SaveState()));
            const std::string err = capture.Finish();
            // The warning goes to one place only: the host's log if there is one, otherwise
            // stderr.
            if (log) {
                EXPECT_GE(rig.host.LogCount(CLAP_LOG_HOST_MISBEHAVING, c.warning), 1u);
                EXPECT_EQ(err.find(c.warning), std::string::npos);
            } else {
                EXPECT_NE(err.find(c.warning), std::string::npos) << err;
            }
            const std::string name = c.name;
            // With a partial params extension the load still succeeds but no rescan is asked for;
            // in the other cases the load asks exactly once.
            EXPECT_EQ(rig.host.CallCount("params.rescan"), name == "params" ? 0u : 1u);
            EXPECT_EQ(rig.host.CallCount("latency.changed"), 0u);
        }
    }
}

}  // namespace

// Hosts that break the buffer contract: every output channel handed over is written, with the
// processed audio where it can be carried and with silence elsewhere, never left with its old contents.
TEST(OrvaneProcess, BrokenBufferContractsLeaveNoOutputUnwritten) {
    constexpr uint32_t kFrames = 64;
    // Well above the 2.0 limit checked below, so a frame left unwritten fails. It is a whole
    // number small enough for float to hold exactly, so both sizes start with the same mark.
    constexpr double kMarker = 12345.0;
    struct Case {
        const char* name;
        uint32_t inChannels, outChannels;
        // Which buffers the host hands over; the others are passed as null. Each case has exactly
        // one output size, which the check at the end needs to pick the buffer it reads.
        bool in32, in64, out32, out64;
    };
    const Case cases[] = {
        {"64-bit input, 32-bit outputs", 2, 2, false, true, true, false},
        {"32-bit input, 64-bit outputs", 2, 2, true, false, false, true},
        {"input with neither buffer", 2, 2, false, false, false, true},
        {"input with neither buffer, 32-bit outputs", 2, 2, false, false, true, false},
        {"four channels on stereo ports", 4, 4, false, true, false, true},
        {"ten output channels", 2, 10, true, false, true, false},
        {"ten channels, 64-bit", 10, 10, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Start(2, 48000, kFrames);
        std::vector<std::vector<float>> in32(c.inChannels, std::vector<float>(kFrames, 0.5f));
        std::vector<std::vector<double>> in64(c.inChannels, std::vector<double>(kFrames, 0.5));
        std::vector<std::vector<float>> out32(c.outChannels, std::vector<float>(kFrames, float(kMarker)));
        std::vector<std::vector<double>> out64(c.outChannels, std::vector<double>(kFrames, kMarker));
        std::vector<float*> in32p, out32p;
        std::vector<double*> in64p, out64p;
        for (auto& v : in32) in32p.push_back(v.data());
        for (auto& v : in64) in64p.push_back(v.data());
        for (auto& v : out32) out32p.push_back(v.data());
        for (auto& v : out64) out64p.push_back(v.data());
        clap_audio_buffer_t in{c.in32 ? in32p.data() : nullptr, c.in64 ? in64p.data() : nullptr, c.inChannels, 0, 0};
        clap_audio_buffer_t out{c.out32 ? out32p.data() : nullptr, c.out64 ? out64p.data() : nullptr, c.outChannels, 0,
                                0};
        hostkit::InputEvents none;
        hostkit::OutputEvents discard;
        clap_process_t process{};
        process.frames_count = kFrames;
        process.audio_inputs = &in;
        process.audio_outputs = &out;
        process.audio_inputs_count = process.audio_outputs_count = 1;
        process.in_events = none.Clap();
        process.out_events = discard.Clap();
        for (int call = 0; call < 3; ++call)
            ASSERT_NE(rig.inst.Clap()->process(rig.inst.Clap(), &process), CLAP_PROCESS_ERROR);
        for (uint32_t ch = 0; ch < c.outChannels; ++ch) {
            for (uint32_t i = 0; i < kFrames; ++i) {
                const double v = c.out32 ? double(out32[ch][i]) : out64[ch][i];
                // This is the only check on channels 0 and 1 when the input has neither buffer:
                // finite and in range, but not necessarily silent.
                ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 2.0) << "channel " << ch << " frame " << i << ": " << v;
                // The two processed channels carry audio when the input has any; the rest are silent.
                if (ch >= 2) {
                    // The instance is started with two channels, so with ten outputs, channels 2
                    // to 9 must be filled with zeros. Input on such channels, as in the
                    // four-channel case, is not passed through.
                    ASSERT_EQ(v, 0.0) << "channel " << ch;
                } else if (c.in32 || c.in64) {
                    ASSERT_NE(v, 0.0) << "channel " << ch;
                }
            }
        }
    }
}
