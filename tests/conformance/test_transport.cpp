// The transport is information the compressor does not use: a missing one, and any transport a host
// may send (stopped, playing, looping, nonsense), must leave the audio as it is.
#include <cmath>
#include <limits>

#include "probe.h"

namespace {

using conf::HostKind;
using conf::Plugin;

clap_event_transport_t random_transport(conf::Rng& rng) {
    const double odd[] = {0.0, -1.0, 1e300, -1e300, HUGE_VAL, std::numeric_limits<double>::quiet_NaN(), 120.0};
    auto number = [&] { return rng.below(3) == 0 ? odd[rng.below(std::size(odd))] : rng.uniform(-1e4, 1e4); };
    clap_event_transport_t t{};
    t.header = conf::header(CLAP_EVENT_TRANSPORT, sizeof t, 0);
    t.flags = static_cast<uint32_t>(rng.bits());
    t.song_pos_beats = static_cast<clap_beattime>(rng.bits());
    t.song_pos_seconds = static_cast<clap_sectime>(rng.bits());
    t.tempo = number();
    t.tempo_inc = number();
    t.loop_start_beats = static_cast<clap_beattime>(rng.bits());
    t.loop_end_beats = static_cast<clap_beattime>(rng.bits());
    t.loop_start_seconds = static_cast<clap_sectime>(rng.bits());
    t.loop_end_seconds = static_cast<clap_sectime>(rng.bits());
    t.bar_start = static_cast<clap_beattime>(rng.bits());
    t.bar_number = static_cast<int32_t>(rng.bits());
    t.tsig_num = static_cast<uint16_t>(rng.bits());
    t.tsig_denom = static_cast<uint16_t>(rng.bits());
    return t;
}

class ConformanceTransport : public ::testing::TestWithParam<HostKind> {};

TEST_P(ConformanceTransport, NoTransportAndRandomTransportsGiveTheSameAudio) {
    constexpr uint32_t kBlock = 200;
    constexpr int kBlocks = 40;
    for (const conf::Layout& layout :
         {conf::Layout{1, hostkit::SampleSize::F32, true}, conf::Layout{2, hostkit::SampleSize::F64, false}}) {
        SCOPED_TRACE(conf::layout_name(layout));
        Plugin plain(GetParam()), moving(GetParam());
        plain.start(layout.channels, 48000, kBlock);
        moving.start(layout.channels, 48000, kBlock);
        conf::Probe plainProbe(layout, kBlock), movingProbe(layout, kBlock);
        conf::Rng rng(81);
        conf::EventList inStream;  // transports may also come among the events
        for (int b = 0; b < kBlocks; ++b) {
            hostkit::Signal input;
            for (uint32_t c = 0; c < layout.channels; ++c) input.push_back(rng.noise(kBlock, 1.5));
            plainProbe.set_input(input);
            movingProbe.set_input(input);
            const clap_event_transport_t transport = random_transport(rng);
            inStream.clear();
            for (uint32_t t = 0; t < kBlock; t += 50) {
                clap_event_transport_t e = random_transport(rng);
                e.header.time = t;
                inStream.add(e.header);
            }
            ASSERT_TRUE(conf::clean(plainProbe.process(plain.clap(), kBlock)));
            ASSERT_TRUE(conf::clean(movingProbe.process(moving.clap(), kBlock, inStream.clap(), &transport)));
            for (uint32_t c = 0; c < layout.channels; ++c)
                ASSERT_EQ(movingProbe.output(c, kBlock), plainProbe.output(c, kBlock)) << "block " << b;
        }
        EXPECT_EQ(moving.values(), plain.values());
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceTransport, ::testing::ValuesIn(conf::kHostKinds),
                         [](const auto& info) { return std::string(conf::host_name(info.param)); });

}  // namespace
