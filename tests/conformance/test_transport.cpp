// The transport is information the compressor does not use: a missing one, and any transport a host
// may send (stopped, playing, looping, nonsense), must leave the audio as it is.
#include <cmath>
#include <limits>

#include "probe.h"

namespace {

using orvane_test::EHostKind;
using orvane_test::Plugin;

// Fills the fields with random bits, so flags, positions and time signature needn't agree with
// each other. The header stays valid, so that the event is still recognized as a transport.
clap_event_transport_t RandomTransport(orvane_test::Rng& rng) {
    const double odd[] = {0.0, -1.0, 1e300, -1e300, HUGE_VAL, std::numeric_limits<double>::quiet_NaN(), 120.0};
    // About one number in three comes from the odd list, which includes infinity and NaN. The
    // others lie between -10000 and 10000.
    auto number = [&] { return rng.Below(3) == 0 ? odd[rng.Below(std::size(odd))] : rng.Uniform(-1e4, 1e4); };
    clap_event_transport_t t{};
    t.header = orvane_test::Header(CLAP_EVENT_TRANSPORT, sizeof t, 0);
    t.flags = static_cast<uint32_t>(rng.Bits());
    t.song_pos_beats = static_cast<clap_beattime>(rng.Bits());
    t.song_pos_seconds = static_cast<clap_sectime>(rng.Bits());
    t.tempo = number();
    t.tempo_inc = number();
    t.loop_start_beats = static_cast<clap_beattime>(rng.Bits());
    t.loop_end_beats = static_cast<clap_beattime>(rng.Bits());
    t.loop_start_seconds = static_cast<clap_sectime>(rng.Bits());
    t.loop_end_seconds = static_cast<clap_sectime>(rng.Bits());
    t.bar_start = static_cast<clap_beattime>(rng.Bits());
    t.bar_number = static_cast<int32_t>(rng.Bits());
    t.tsig_num = static_cast<uint16_t>(rng.Bits());
    t.tsig_denom = static_cast<uint16_t>(rng.Bits());
    return t;
}

class ConformanceTransport : public ::testing::TestWithParam<EHostKind> {};

TEST_P(ConformanceTransport, NoTransportAndRandomTransportsGiveTheSameAudio) {
    constexpr uint32_t kBlock = 200;
    constexpr int kBlocks = 40;
    // Mono in 32-bit and stereo in 64-bit samples, so both sample formats are covered.
    for (const orvane_test::Layout& layout : {orvane_test::Layout{1, hostkit::ESampleSize::F32, true},
                                              orvane_test::Layout{2, hostkit::ESampleSize::F64, false}}) {
        SCOPED_TRACE(orvane_test::LayoutName(layout));
        // Two instances of the same kind get equal input. Only the transports differ, so any
        // difference in output must come from them.
        Plugin plain(GetParam()), moving(GetParam());
        plain.Start(layout.channels, 48000, kBlock);
        moving.Start(layout.channels, 48000, kBlock);
        orvane_test::Probe plainProbe(layout, kBlock), movingProbe(layout, kBlock);
        orvane_test::Rng rng(81);
        orvane_test::EventList inStream;  // transports may also come among the events
        // Instances and probes are kept through all 40 blocks, 8000 frames in total, so a small
        // disturbance of internal state has time to reach the output.
        for (int b = 0; b < kBlocks; ++b) {
            hostkit::Signal input;
            for (uint32_t c = 0; c < layout.channels; ++c) input.push_back(rng.Noise(kBlock, 1.5));
            plainProbe.SetInput(input);
            movingProbe.SetInput(input);
            // This one is handed over with the process call itself, apart from those placed among
            // the events.
            const clap_event_transport_t transport = RandomTransport(rng);
            inStream.Clear();
            // Gives four events per block, at frames 0, 50, 100 and 150. They are added in rising
            // time order, which CLAP requires of an event list.
            for (uint32_t t = 0; t < kBlock; t += 50) {
                clap_event_transport_t e = RandomTransport(rng);
                e.header.time = t;
                inStream.Add(e.header);
            }
            ASSERT_TRUE(orvane_test::Clean(plainProbe.Process(plain.Clap(), kBlock)));
            ASSERT_TRUE(orvane_test::Clean(movingProbe.Process(moving.Clap(), kBlock, inStream.Clap(), &transport)));
            // Samples are compared exactly, without a tolerance. An assertion is used because
            // after a first difference the later blocks would say little.
            for (uint32_t c = 0; c < layout.channels; ++c)
                ASSERT_EQ(movingProbe.Output(c, kBlock), plainProbe.Output(c, kBlock)) << "block " << b;
        }
        // The transports must not have moved a parameter either.
        EXPECT_EQ(moving.Values(), plain.Values());
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceTransport, ::testing::ValuesIn(orvane_test::kHostKinds),
                         [](const auto& info) { return std::string(orvane_test::HostName(info.param)); });

}  // namespace
