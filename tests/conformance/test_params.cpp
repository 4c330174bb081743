// clap.params as hosts and checking tools exercise it: the parameter table, defaults, text in both
// directions, values set through a flush or a process call, events that are not for the plug-in, and
// fuzzed automation.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>

#include "probe.h"

namespace {

using conf::HostKind;
using conf::Plugin;

constexpr uint32_t kKnownFlags = (1u << 17) - 1;

class ConformanceParams : public ::testing::TestWithParam<HostKind> {
protected:
    HostKind kind() const { return GetParam(); }
};

bool stepped(const clap_param_info_t& info) {
    return info.flags & CLAP_PARAM_IS_STEPPED;
}

// Bit-for-bit, so that -0.0 and 0.0, or two NaNs, are told apart.
bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// min, max, default and random values inside the range.
std::vector<double> probe_values(const clap_param_info_t& info, conf::Rng& rng, int randoms) {
    std::vector<double> v = {info.min_value, info.max_value, info.default_value};
    for (int i = 0; i < randoms; ++i) v.push_back(rng.uniform(info.min_value, info.max_value));
    return v;
}

TEST_P(ConformanceParams, InfoIsWellFormedAndEveryValueStartsAtItsDefault) {
    Plugin plugin(kind());
    const clap_plugin_params_t& params = plugin.params();
    const uint32_t count = params.count(plugin.clap());
    ASSERT_EQ(count, 12u);
    std::set<clap_id> ids;
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        clap_param_info_t info;
        std::memset(&info, 0x5A, sizeof info);  // everything must be filled in, terminators included
        ASSERT_TRUE(params.get_info(plugin.clap(), i, &info));
        EXPECT_TRUE(ids.insert(info.id).second) << "duplicate id " << info.id;
        EXPECT_NE(info.id, CLAP_INVALID_ID);
        EXPECT_EQ(info.flags & ~kKnownFlags, 0u);
        ASSERT_NE(std::memchr(info.name, 0, sizeof info.name), nullptr);
        ASSERT_NE(std::memchr(info.module, 0, sizeof info.module), nullptr);
        EXPECT_GT(std::strlen(info.name), 0u);
        EXPECT_TRUE(std::isfinite(info.min_value) && std::isfinite(info.max_value));
        EXPECT_LT(info.min_value, info.max_value);
        EXPECT_GE(info.default_value, info.min_value);
        EXPECT_LE(info.default_value, info.max_value);
        if (stepped(info)) {
            EXPECT_EQ(info.min_value, std::round(info.min_value));
            EXPECT_EQ(info.max_value, std::round(info.max_value));
            EXPECT_EQ(info.default_value, std::round(info.default_value));
        }
        double value = NAN;
        ASSERT_TRUE(params.get_value(plugin.clap(), info.id, &value));
        EXPECT_TRUE(same(value, info.default_value)) << info.name << ": " << value << " != " << info.default_value;
    }
    clap_param_info_t info{};
    EXPECT_FALSE(params.get_info(plugin.clap(), count, &info));
    EXPECT_FALSE(params.get_info(plugin.clap(), UINT32_MAX, &info));
    for (clap_id unknown : {clap_id(12), clap_id(1000), clap_id(INT32_MAX) + 1, CLAP_INVALID_ID}) {
        if (ids.count(unknown)) continue;
        double value = 0;
        EXPECT_FALSE(params.get_value(plugin.clap(), unknown, &value)) << unknown;
        char text[64];
        EXPECT_FALSE(params.value_to_text(plugin.clap(), unknown, 0.5, text, sizeof text)) << unknown;
    }
}

// value -> text -> value -> text gives the text it started from.
TEST_P(ConformanceParams, TextRoundTripsForEveryParameter) {
    Plugin plugin(kind());
    conf::Rng rng(21);
    for (uint32_t i = 0; i < plugin.param_count(); ++i) {
        const clap_param_info_t info = plugin.info(i);
        SCOPED_TRACE(info.name);
        std::vector<double> values = probe_values(info, rng, 24);
        values.push_back(plugin.inst.parse(info.id, "-0.04").value());  // displays as "-0.0" at one decimal
        for (double v : values) {
            const std::optional<std::string> text = plugin.inst.text(info.id, v);
            ASSERT_TRUE(text.has_value()) << v;
            EXPECT_FALSE(text->empty()) << v;
            const std::optional<double> parsed = plugin.inst.parse(info.id, *text);
            ASSERT_TRUE(parsed.has_value()) << *text;
            EXPECT_GE(*parsed, info.min_value) << *text;
            EXPECT_LE(*parsed, info.max_value) << *text;
            const std::optional<std::string> again = plugin.inst.text(info.id, *parsed);
            ASSERT_TRUE(again.has_value()) << *text;
            // A value just below zero is displayed as "-0.0", which reads back as zero, and zero is
            // displayed without a sign: the one text that does not survive the trip.
            if (text->rfind("-0.0", 0) == 0 && std::strtod(text->c_str(), nullptr) == 0.0) {
                EXPECT_EQ(*again, text->substr(1)) << v;
            } else {
                EXPECT_EQ(*again, *text) << v;
            }
        }
    }
}

// A buffer too small is refused, and nothing is written past the capacity the host gave.
TEST_P(ConformanceParams, ValueToTextKeepsToTheBuffer) {
    Plugin plugin(kind());
    const clap_plugin_params_t& params = plugin.params();
    for (uint32_t i = 0; i < plugin.param_count(); ++i) {
        const clap_param_info_t info = plugin.info(i);
        SCOPED_TRACE(info.name);
        for (double v : {info.min_value, info.max_value}) {
            const std::string full = plugin.inst.text(info.id, v).value();
            for (uint32_t capacity = 0; capacity <= full.size() + 1; ++capacity) {
                char buffer[300];
                std::memset(buffer, '#', sizeof buffer);
                const bool ok = params.value_to_text(plugin.clap(), info.id, v, buffer, capacity);
                for (size_t k = capacity; k < sizeof buffer; ++k)
                    ASSERT_EQ(buffer[k], '#') << "written at " << k << " with capacity " << capacity;
                if (ok) {
                    ASSERT_NE(std::memchr(buffer, 0, capacity), nullptr) << "unterminated at capacity " << capacity;
                    EXPECT_EQ(std::string(buffer), full.substr(0, std::strlen(buffer)));
                }
                EXPECT_EQ(ok, capacity > full.size()) << "capacity " << capacity;
            }
        }
        char buffer[64];
        if (params.value_to_text(plugin.clap(), info.id, NAN, buffer, sizeof buffer)) {
            EXPECT_GT(std::strlen(buffer), 0u) << "an empty text for NaN";
        }
    }
}

// Whatever text a user types, the value that comes back is one the parameter can hold.
TEST_P(ConformanceParams, TextToValueTakesAnyText) {
    Plugin plugin(kind());
    const std::string longNumber(400, '9');
    for (uint32_t i = 0; i < plugin.param_count(); ++i) {
        const clap_param_info_t info = plugin.info(i);
        SCOPED_TRACE(info.name);
        for (const std::string& text :
             {std::string(), std::string(" "), std::string("abc"), std::string("1e999"), std::string("-1e999"),
              std::string("nan"), std::string("inf"), std::string("-inf"), std::string("-"), std::string("."),
              std::string("1e"), std::string("0x1p3"), std::string("\xff\xfe"), longNumber, "-" + longNumber,
              "0." + longNumber}) {
            const std::optional<double> v = plugin.inst.parse(info.id, text);
            if (!v) continue;
            EXPECT_TRUE(std::isfinite(*v)) << '"' << text << '"';
            EXPECT_GE(*v, info.min_value) << '"' << text << '"';
            EXPECT_LE(*v, info.max_value) << '"' << text << '"';
        }
    }
}

// The same value reaches the same stored value whichever way the host sends it.
TEST_P(ConformanceParams, FlushAndProcessGiveIdenticalValues) {
    Plugin inactive(kind()), idle(kind()), processing(kind());
    idle.start(2, 48000, 64);
    idle.inst.stop_processing();
    processing.start(2, 48000, 64);
    conf::Probe probe({2, hostkit::SampleSize::F64, false}, 64);
    conf::Rng rng(31);
    for (uint32_t i = 0; i < processing.param_count(); ++i) {
        const clap_param_info_t info = processing.info(i);
        SCOPED_TRACE(info.name);
        for (double v : probe_values(info, rng, 16)) {
            conf::EventList events;
            events.param(info.id, v, 0);
            inactive.flush(events);
            idle.flush(events);
            ASSERT_TRUE(conf::clean(probe.process(processing.clap(), 64, events.clap())));
            double a = NAN, b = NAN, c = NAN;
            ASSERT_TRUE(inactive.params().get_value(inactive.clap(), info.id, &a));
            ASSERT_TRUE(idle.params().get_value(idle.clap(), info.id, &b));
            ASSERT_TRUE(processing.params().get_value(processing.clap(), info.id, &c));
            EXPECT_TRUE(same(a, c) && same(b, c))
                << v << ": flush " << a << ", flush while active " << b << ", process " << c;
            if (v == info.min_value || v == info.max_value) {
                EXPECT_TRUE(same(c, v)) << v << " stored as " << c;
            } else if (stepped(info)) {
                EXPECT_EQ(c, std::round(v));
            } else {
                EXPECT_NEAR(c, v, 1e-12);
            }
        }
    }
}

// Cookies are optional: a host that sends none, or the one get_info reported, gets the same result.
TEST_P(ConformanceParams, EventsWithNullCookiesWorkAsWithout) {
    Plugin a(kind()), b(kind());
    a.start(2, 48000, 64);
    b.start(2, 48000, 64);
    conf::Probe probeA({2, hostkit::SampleSize::F64, false}, 64), probeB({2, hostkit::SampleSize::F64, false}, 64);
    conf::EventList withNull, withReported;
    conf::Rng rng(41);
    for (uint32_t i = 0; i < a.param_count(); ++i) {
        const clap_param_info_t info = a.info(i);
        const double v = rng.uniform(info.min_value, info.max_value);
        withNull.param(info.id, v, 3 * i, CLAP_CORE_EVENT_SPACE_ID, nullptr);
        withReported.param(info.id, v, 3 * i, CLAP_CORE_EVENT_SPACE_ID, info.cookie);
    }
    const hostkit::Signal input = {rng.noise(64), rng.noise(64)};
    probeA.set_input(input);
    probeB.set_input(input);
    ASSERT_TRUE(conf::clean(probeA.process(a.clap(), 64, withNull.clap())));
    ASSERT_TRUE(conf::clean(probeB.process(b.clap(), 64, withReported.clap())));
    EXPECT_EQ(a.values(), b.values());
    EXPECT_NE(a.values(), Plugin(kind()).values()) << "the events changed nothing";
    for (uint32_t c = 0; c < 2; ++c) EXPECT_EQ(probeA.output(c, 64), probeB.output(c, 64));
}

// Events on other event spaces, for ids that do not exist, or of kinds this plug-in does not take,
// change neither values nor audio.
TEST_P(ConformanceParams, ForeignAndUnknownEventsChangeNothing) {
    constexpr uint32_t kBlock = 128;
    Plugin reference(kind()), subject(kind());
    reference.start(2, 48000, kBlock);
    subject.start(2, 48000, kBlock);
    const clap_id threshold = subject.info(0).id;

    conf::EventList junk;
    for (uint16_t space : {uint16_t(1), uint16_t(0x7FFF), uint16_t(0xFFFF)}) junk.param(threshold, 0.0, 1, space);
    for (clap_id id : {clap_id(12), clap_id(4096), clap_id(INT32_MAX), CLAP_INVALID_ID}) junk.param(id, 0.0, 2);
    {
        clap_event_param_mod_t mod{};
        mod.header = conf::header(CLAP_EVENT_PARAM_MOD, sizeof mod, 3);
        mod.param_id = threshold;
        mod.note_id = -1, mod.port_index = -1, mod.channel = -1, mod.key = -1;
        mod.amount = -0.5;
        junk.add(mod.header);
        clap_event_param_gesture_t gesture{};
        gesture.header = conf::header(CLAP_EVENT_PARAM_GESTURE_BEGIN, sizeof gesture, 4);
        gesture.param_id = threshold;
        junk.add(gesture.header);
        gesture.header.type = CLAP_EVENT_PARAM_GESTURE_END;
        junk.add(gesture.header);
        for (uint16_t type : {CLAP_EVENT_NOTE_ON, CLAP_EVENT_NOTE_OFF, CLAP_EVENT_NOTE_CHOKE, CLAP_EVENT_NOTE_END}) {
            clap_event_note_t note{};
            note.header = conf::header(type, sizeof note, 5);
            note.note_id = -1, note.port_index = 0, note.channel = 0, note.key = 60;
            note.velocity = 1.0;
            junk.add(note.header);
        }
        clap_event_midi_t midi{};
        midi.header = conf::header(CLAP_EVENT_MIDI, sizeof midi, 6);
        midi.data[0] = 0xB0, midi.data[1] = 7, midi.data[2] = 0;
        junk.add(midi.header);
        clap_event_transport_t transport{};
        transport.header = conf::header(CLAP_EVENT_TRANSPORT, sizeof transport, 7);
        transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
        transport.tempo = 97;
        junk.add(transport.header);
        for (uint16_t type : {uint16_t(CLAP_EVENT_NOTE_EXPRESSION), uint16_t(CLAP_EVENT_MIDI_SYSEX),
                              uint16_t(CLAP_EVENT_MIDI2), uint16_t(200), uint16_t(0xFFFF)})
            junk.add(conf::header(type, sizeof(clap_event_header_t), 8));
        // A value event whose header claims less than a value event holds.
        junk.add(conf::header(CLAP_EVENT_PARAM_VALUE, sizeof(clap_event_header_t), 9));
    }

    conf::Probe probeRef({2, hostkit::SampleSize::F32, false}, kBlock),
        probe({2, hostkit::SampleSize::F32, false}, kBlock);
    conf::Rng rng(51);
    for (int b = 0; b < 16; ++b) {
        const hostkit::Signal input = {rng.noise(kBlock), rng.noise(kBlock)};
        probeRef.set_input(input);
        probe.set_input(input);
        ASSERT_TRUE(conf::clean(probeRef.process(reference.clap(), kBlock)));
        ASSERT_TRUE(conf::clean(probe.process(subject.clap(), kBlock, junk.clap())));
        for (uint32_t c = 0; c < 2; ++c) ASSERT_EQ(probe.output(c, kBlock), probeRef.output(c, kBlock)) << b;
    }
    subject.inst.stop_processing();
    subject.flush(junk);
    EXPECT_EQ(subject.values(), reference.values());
}

// A value a fuzzer might send: mostly inside the range, sometimes far outside it or not a number.
double fuzz_value(conf::Rng& rng, const clap_param_info_t& info) {
    if (rng.below(5) != 0) return rng.uniform(info.min_value, info.max_value);
    const double wild[] = {info.min_value,
                           info.max_value,
                           info.min_value - 1,
                           info.max_value + 1,
                           -1e300,
                           1e300,
                           HUGE_VAL,
                           -HUGE_VAL,
                           std::numeric_limits<double>::quiet_NaN(),
                           4.9e-324};
    return wild[rng.below(std::size(wild))];
}

// Many random parameter sets, and automation every 1, 10, 100 and 1000 samples: the output stays
// finite and within what the gain stages can reach (+12 dB output, +12 dB level match).
TEST_P(ConformanceParams, FuzzedAutomationKeepsTheOutputFiniteAndBounded) {
    constexpr uint32_t kBlock = 1024;
    constexpr double kBound = 16.0;  // for input within +-1
    for (uint32_t spacing : {1u, 10u, 100u, 1000u}) {
        SCOPED_TRACE(::testing::Message() << "an event every " << spacing << " samples");
        const conf::Layout layout = spacing % 2 ? conf::Layout{1, hostkit::SampleSize::F32, true}
                                                : conf::Layout{2, hostkit::SampleSize::F64, false};
        Plugin plugin(kind());
        plugin.start(layout.channels, 44100, kBlock);
        conf::Probe probe(layout, kBlock);
        std::vector<clap_param_info_t> infos;
        for (uint32_t i = 0; i < plugin.param_count(); ++i) infos.push_back(plugin.info(i));
        conf::Rng rng(1000 + spacing);
        conf::EventList events;
        for (int iteration = 0; iteration < 120; ++iteration) {
            if (iteration % 10 == 0) {  // a whole new set between blocks
                events.clear();
                for (const clap_param_info_t& info : infos) events.param(info.id, fuzz_value(rng, info), 0);
                plugin.flush(events);
            }
            const uint32_t frames = 1 + rng.below(kBlock);
            events.clear();
            for (uint32_t t = 0; t < frames; t += spacing) {
                const clap_param_info_t& info = infos[rng.below(uint32_t(infos.size()))];
                events.param(info.id, fuzz_value(rng, info), t);
            }
            for (uint32_t c = 0; c < layout.channels; ++c) probe.set_input(c, rng.noise(frames));
            const conf::CallResult r = probe.process(plugin.clap(), frames, events.clap());
            ASSERT_TRUE(conf::clean(r)) << "iteration " << iteration;
            for (uint32_t c = 0; c < layout.channels; ++c)
                for (double v : probe.output(c, frames)) ASSERT_LE(std::fabs(v), kBound) << "iteration " << iteration;
            for (const double v : plugin.values()) ASSERT_TRUE(std::isfinite(v));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceParams, ::testing::ValuesIn(conf::kHostKinds),
                         [](const auto& info) { return std::string(conf::host_name(info.param)); });

}  // namespace
