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

using orvane_test::EHostKind;
using orvane_test::Plugin;

// Sets bits 0 to 16, the parameter flags this test accepts; a flag at bit 17 or above fails until
// the shift is raised.
constexpr uint32_t kKnownFlags = (1u << 17) - 1;

class ConformanceParams : public ::testing::TestWithParam<EHostKind> {
protected:
    EHostKind Kind() const { return GetParam(); }
};

bool Stepped(const clap_param_info_t& info) {
    return info.flags & CLAP_PARAM_IS_STEPPED;
}

// Bit-for-bit, so that -0.0 and 0.0, or two NaNs, are told apart.
bool Same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// min, max, default and random values inside the range.
std::vector<double> ProbeValues(const clap_param_info_t& info, orvane_test::Rng& rng, int randoms) {
    // The two ends come first and the default third, followed by the random values, so the result
    // holds randoms + 3 entries. Each call advances the generator, so changing the number of
    // randoms changes the values later parameters get.
    std::vector<double> v = {info.min_value, info.max_value, info.default_value};
    for (int i = 0; i < randoms; ++i) v.push_back(rng.Uniform(info.min_value, info.max_value));
    return v;
}

TEST_P(ConformanceParams, InfoIsWellFormedAndEveryValueStartsAtItsDefault) {
    Plugin plugin(Kind());
    const clap_plugin_params_t& params = plugin.Params();
    const uint32_t count = params.count(plugin.Clap());
    // The count is fixed, so adding or removing a parameter fails here first. The tests that
    // address parameters by number or use 12 as an unknown id need a look at the same time.
    ASSERT_EQ(count, 12u);
    std::set<clap_id> ids;
    for (uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        clap_param_info_t info;
        std::memset(&info, 0x5A, sizeof info);  // everything must be filled in, terminators included
        ASSERT_TRUE(params.get_info(plugin.Clap(), i, &info));
        EXPECT_TRUE(ids.insert(info.id).second) << "duplicate id " << info.id;
        EXPECT_NE(info.id, CLAP_INVALID_ID);
        EXPECT_EQ(info.flags & ~kKnownFlags, 0u);
        // Fatal, because strlen and the messages below would read past the array if the name had
        // no terminator.
        ASSERT_NE(std::memchr(info.name, 0, sizeof info.name), nullptr);
        ASSERT_NE(std::memchr(info.module, 0, sizeof info.module), nullptr);
        EXPECT_GT(std::strlen(info.name), 0u);
        EXPECT_TRUE(std::isfinite(info.min_value) && std::isfinite(info.max_value));
        EXPECT_LT(info.min_value, info.max_value);
        EXPECT_GE(info.default_value, info.min_value);
        EXPECT_LE(info.default_value, info.max_value);
        if (Stepped(info)) {
            // A stepped parameter takes whole numbers, so its ends and its default must already be
            // whole; otherwise rounding a value at an end could move it out of the range.
            EXPECT_EQ(info.min_value, std::round(info.min_value));
            EXPECT_EQ(info.max_value, std::round(info.max_value));
            EXPECT_EQ(info.default_value, std::round(info.default_value));
        }
        // Starting from NaN makes a get_value that returns true without writing fail the
        // comparison, whatever the default is.
        double value = NAN;
        ASSERT_TRUE(params.get_value(plugin.Clap(), info.id, &value));
        EXPECT_TRUE(Same(value, info.default_value)) << info.name << ": " << value << " != " << info.default_value;
    }
    clap_param_info_t info{};
    // count is the first index past the table, and UINT32_MAX is one that turns into -1 if it is
    // ever kept in a signed integer.
    EXPECT_FALSE(params.get_info(plugin.Clap(), count, &info));
    EXPECT_FALSE(params.get_info(plugin.Clap(), UINT32_MAX, &info));
    // INT32_MAX + 1 is 2147483648, which becomes negative in a signed 32-bit integer and could
    // slip under a check of the upper limit alone.
    for (clap_id unknown : {clap_id(12), clap_id(1000), clap_id(INT32_MAX) + 1, CLAP_INVALID_ID}) {
        // Ids need not equal positions in the table, so a number that happens to be a real id is
        // passed over.
        if (ids.count(unknown)) continue;
        double value = 0;
        EXPECT_FALSE(params.get_value(plugin.Clap(), unknown, &value)) << unknown;
        char text[64];
        EXPECT_FALSE(params.value_to_text(plugin.Clap(), unknown, 0.5, text, sizeof text)) << unknown;
    }
}

// value -> text -> value -> text gives the text it started from.
TEST_P(ConformanceParams, TextRoundTripsForEveryParameter) {
    Plugin plugin(Kind());
    orvane_test::Rng rng(21);
    for (uint32_t i = 0; i < plugin.ParamCount(); ++i) {
        const clap_param_info_t info = plugin.Info(i);
        SCOPED_TRACE(info.name);
        std::vector<double> values = ProbeValues(info, rng, 24);
        // value() throws if the text is refused, so this also demands that each parameter can read
        // a plain negative number, whatever its range.
        values.push_back(plugin.inst.Parse(info.id, "-0.04").value());  // displays as "-0.0" at one decimal
        for (double v : values) {
            const std::optional<std::string> text = plugin.inst.Text(info.id, v);
            ASSERT_TRUE(text.has_value()) << v;
            EXPECT_FALSE(text->empty()) << v;
            const std::optional<double> parsed = plugin.inst.Parse(info.id, *text);
            ASSERT_TRUE(parsed.has_value()) << *text;
            // Display rounds, so the text of a value near an end can name a number just outside
            // the range; parsing has to bring it back inside.
            EXPECT_GE(*parsed, info.min_value) << *text;
            EXPECT_LE(*parsed, info.max_value) << *text;
            // Texts are compared instead of values because display drops digits: with one decimal,
            // 1.23 shows as 1.2 and reads back as 1.2, a different value with the same text.
            const std::optional<std::string> again = plugin.inst.Text(info.id, *parsed);
            ASSERT_TRUE(again.has_value()) << *text;
            // A value just below zero is displayed as "-0.0", which reads back as zero, and zero is
            // displayed without a sign: the one text that does not survive the trip.
            if (text->rfind("-0.0", 0) == 0 && std::strtod(text->c_str(), nullptr) == 0.0) {
                // The condition needs both parts: "-0.05" also starts with "-0.0" but reads as a
                // nonzero number, so it must survive unchanged. For a text such as "-0.0 dB",
                // dropping the first character gives the expected "0.0 dB".
                EXPECT_EQ(*again, text->substr(1)) << v;
            } else {
                EXPECT_EQ(*again, *text) << v;
            }
        }
    }
}

// A buffer too small is refused, and nothing is written past the capacity the host gave.
TEST_P(ConformanceParams, ValueToTextKeepsToTheBuffer) {
    Plugin plugin(Kind());
    const clap_plugin_params_t& params = plugin.Params();
    for (uint32_t i = 0; i < plugin.ParamCount(); ++i) {
        const clap_param_info_t info = plugin.Info(i);
        SCOPED_TRACE(info.name);
        for (double v : {info.min_value, info.max_value}) {
            const std::string full = plugin.inst.Text(info.id, v).value();
            // Runs up to the first capacity that fits the text and its terminator. For a text of
            // five characters that is 0 to 6, and only 6 may succeed.
            for (uint32_t capacity = 0; capacity <= full.size() + 1; ++capacity) {
                char buffer[300];
                std::memset(buffer, '#', sizeof buffer);
                const bool ok = params.value_to_text(plugin.Clap(), info.id, v, buffer, capacity);
                // Checked before the result is looked at, so a refused call is held to the
                // capacity as well. At capacity 0 the whole buffer must be untouched.
                for (size_t k = capacity; k < sizeof buffer; ++k)
                    ASSERT_EQ(buffer[k], '#') << "written at " << k << " with capacity " << capacity;
                if (ok) {
                    // Fatal, because the next line reads the buffer as a terminated string.
                    ASSERT_NE(std::memchr(buffer, 0, capacity), nullptr) << "unterminated at capacity " << capacity;
                    EXPECT_EQ(std::string(buffer), full.substr(0, std::strlen(buffer)));
                }
                EXPECT_EQ(ok, capacity > full.size()) << "capacity " << capacity;
            }
        }
        char buffer[64];
        // NaN may be refused or given some text; the one answer ruled out is success with nothing
        // to show.
        if (params.value_to_text(plugin.Clap(), info.id, NAN, buffer, sizeof buffer)) {
            EXPECT_GT(std::strlen(buffer), 0u) << "an empty text for NaN";
        }
    }
}

// Whatever text a user types, the value that comes back is one the parameter can hold.
TEST_P(ConformanceParams, TextToValueTakesAnyText) {
    Plugin plugin(Kind());
    // Four hundred nines are far beyond the largest double, about 1.8e308, so the number overflows
    // to infinity on a plain conversion, while "0." in front of them gives a value that rounds to
    // 1.
    const std::string longNumber(400, '9');
    for (uint32_t i = 0; i < plugin.ParamCount(); ++i) {
        const clap_param_info_t info = plugin.Info(i);
        SCOPED_TRACE(info.name);
        for (const std::string& text :
             {std::string(), std::string(" "), std::string("abc"), std::string("1e999"), std::string("-1e999"),
              std::string("nan"), std::string("inf"), std::string("-inf"), std::string("-"), std::string("."),
              std::string("1e"), std::string("0x1p3"), std::string("\xff\xfe"), longNumber, "-" + longNumber,
              "0." + longNumber}) {
            const std::optional<double> v = plugin.inst.Parse(info.id, text);
            // Refusing a text is always allowed; the checks below bind only the values that are
            // returned.
            if (!v) continue;
            EXPECT_TRUE(std::isfinite(*v)) << '"' << text << '"';
            EXPECT_GE(*v, info.min_value) << '"' << text << '"';
            EXPECT_LE(*v, info.max_value) << '"' << text << '"';
        }
    }
}

// The same value reaches the same stored value whichever way the host sends it.
TEST_P(ConformanceParams, FlushAndProcessGiveIdenticalValues) {
    // Three states a host can send values in: never activated, activated but not processing, and
    // processing. The first two take the events through flush, the third through a process call.
    Plugin inactive(Kind()), idle(Kind()), processing(Kind());
    idle.Start(2, 48000, 64);
    idle.inst.StopProcessing();
    processing.Start(2, 48000, 64);
    orvane_test::Probe probe({2, hostkit::ESampleSize::F64, false}, 64);
    orvane_test::Rng rng(31);
    for (uint32_t i = 0; i < processing.ParamCount(); ++i) {
        const clap_param_info_t info = processing.Info(i);
        SCOPED_TRACE(info.name);
        for (double v : ProbeValues(info, rng, 16)) {
            orvane_test::EventList events;
            events.Param(info.id, v, 0);
            inactive.Flush(events);
            idle.Flush(events);
            ASSERT_TRUE(orvane_test::Clean(probe.Process(processing.Clap(), 64, events.Clap())));
            double a = NAN, b = NAN, c = NAN;
            ASSERT_TRUE(inactive.Params().get_value(inactive.Clap(), info.id, &a));
            ASSERT_TRUE(idle.Params().get_value(idle.Clap(), info.id, &b));
            ASSERT_TRUE(processing.Params().get_value(processing.Clap(), info.id, &c));
            // Both flushed values are compared with the processed one bit for bit, so a difference
            // in the last digit or in the sign of zero counts. The branches below then tie that
            // common value to the one sent.
            EXPECT_TRUE(Same(a, c) && Same(b, c))
                << v << ": flush " << a << ", flush while active " << b << ", process " << c;
            // The ends must be stored exactly, because a host that sends the maximum expects to
            // read back the maximum and not a value just below it.
            if (v == info.min_value || v == info.max_value) {
                EXPECT_TRUE(Same(c, v)) << v << " stored as " << c;
            } else if (Stepped(info)) {
                // A stepped parameter stores the nearest whole number, with halves going away from
                // zero: 2.3 is stored as 2 and 2.5 as 3.
                EXPECT_EQ(c, std::round(v));
            } else {
                // The small tolerance leaves room for rounding if the value is converted on its
                // way in and out; it is far below anything a host displays.
                EXPECT_NEAR(c, v, 1e-12);
            }
        }
    }
}

// Cookies are optional: a host that sends none, or the one get_info reported, gets the same result.
TEST_P(ConformanceParams, EventsWithNullCookiesWorkAsWithout) {
    Plugin a(Kind()), b(Kind());
    a.Start(2, 48000, 64);
    b.Start(2, 48000, 64);
    orvane_test::Probe probeA({2, hostkit::ESampleSize::F64, false}, 64),
        probeB({2, hostkit::ESampleSize::F64, false}, 64);
    orvane_test::EventList withNull, withReported;
    orvane_test::Rng rng(41);
    for (uint32_t i = 0; i < a.ParamCount(); ++i) {
        const clap_param_info_t info = a.Info(i);
        const double v = rng.Uniform(info.min_value, info.max_value);
        // Events are spread three frames apart, so twelve parameters fall on frames 0 to 33. The
        // last one must stay below the 64 frames of the block, which holds for up to 22
        // parameters.
        withNull.Param(info.id, v, 3 * i, CLAP_CORE_EVENT_SPACE_ID, nullptr);
        withReported.Param(info.id, v, 3 * i, CLAP_CORE_EVENT_SPACE_ID, info.cookie);
    }
    const hostkit::Signal input = {rng.Noise(64), rng.Noise(64)};
    probeA.SetInput(input);
    probeB.SetInput(input);
    ASSERT_TRUE(orvane_test::Clean(probeA.Process(a.Clap(), 64, withNull.Clap())));
    ASSERT_TRUE(orvane_test::Clean(probeB.Process(b.Clap(), 64, withReported.Clap())));
    EXPECT_EQ(a.Values(), b.Values());
    // Two instances that both ignored their events would agree with each other, so the result is
    // also compared with an untouched instance.
    EXPECT_NE(a.Values(), Plugin(Kind()).Values()) << "the events changed nothing";
    for (uint32_t c = 0; c < 2; ++c) EXPECT_EQ(probeA.Output(c, 64), probeB.Output(c, 64));
}

// Events on other event spaces, for ids that do not exist, or of kinds this plug-in does not take,
// change neither values nor audio.
TEST_P(ConformanceParams, ForeignAndUnknownEventsChangeNothing) {
    constexpr uint32_t kBlock = 128;
    Plugin reference(Kind()), subject(Kind());
    reference.Start(2, 48000, kBlock);
    subject.Start(2, 48000, kBlock);
    const clap_id threshold = subject.Info(0).id;

    orvane_test::EventList junk;
    // These carry a real id and an ordinary value, so the event space is the one reason to ignore
    // them. A plug-in that looks only at the type would move the parameter.
    for (uint16_t space : {uint16_t(1), uint16_t(0x7FFF), uint16_t(0xFFFF)}) junk.Param(threshold, 0.0, 1, space);
    for (clap_id id : {clap_id(12), clap_id(4096), clap_id(INT32_MAX), CLAP_INVALID_ID}) junk.Param(id, 0.0, 2);
    {
        clap_event_param_mod_t mod{};
        mod.header = orvane_test::Header(CLAP_EVENT_PARAM_MOD, sizeof mod, 3);
        mod.param_id = threshold;
        // -1 means any note, port, channel and key, so the modulation is addressed to the whole
        // plug-in and cannot be passed over as meant for a single voice.
        mod.note_id = -1, mod.port_index = -1, mod.channel = -1, mod.key = -1;
        mod.amount = -0.5;
        // The event structs end with this scope and the gesture is altered between two Adds, while
        // junk is used long after, so this code relies on EventList keeping copies of its own.
        junk.Add(mod.header);
        clap_event_param_gesture_t gesture{};
        gesture.header = orvane_test::Header(CLAP_EVENT_PARAM_GESTURE_BEGIN, sizeof gesture, 4);
        gesture.param_id = threshold;
        junk.Add(gesture.header);
        gesture.header.type = CLAP_EVENT_PARAM_GESTURE_END;
        junk.Add(gesture.header);
        for (uint16_t type : {CLAP_EVENT_NOTE_ON, CLAP_EVENT_NOTE_OFF, CLAP_EVENT_NOTE_CHOKE, CLAP_EVENT_NOTE_END}) {
            clap_event_note_t note{};
            note.header = orvane_test::Header(type, sizeof note, 5);
            note.note_id = -1, note.port_index = 0, note.channel = 0, note.key = 60;
            note.velocity = 1.0;
            junk.Add(note.header);
        }
        clap_event_midi_t midi{};
        midi.header = orvane_test::Header(CLAP_EVENT_MIDI, sizeof midi, 6);
        // A control change that sets channel volume to zero; a plug-in that obeyed it would fall
        // silent and differ from the reference.
        midi.data[0] = 0xB0, midi.data[1] = 7, midi.data[2] = 0;
        junk.Add(midi.header);
        clap_event_transport_t transport{};
        transport.header = orvane_test::Header(CLAP_EVENT_TRANSPORT, sizeof transport, 7);
        transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_IS_PLAYING;
        transport.tempo = 97;
        junk.Add(transport.header);
        // These are bare headers with nothing behind them, so a plug-in must decide by type and
        // size before it reads a body. The last two types are numbers chosen to be unknown. The
        // time does not fall from one event to the next in junk, as the order of an event list
        // requires.
        for (uint16_t type : {uint16_t(CLAP_EVENT_NOTE_EXPRESSION), uint16_t(CLAP_EVENT_MIDI_SYSEX),
                              uint16_t(CLAP_EVENT_MIDI2), uint16_t(200), uint16_t(0xFFFF)})
            junk.Add(orvane_test::Header(type, sizeof(clap_event_header_t), 8));
        // A value event whose header claims less than a value event holds.
        junk.Add(orvane_test::Header(CLAP_EVENT_PARAM_VALUE, sizeof(clap_event_header_t), 9));
    }

    orvane_test::Probe probeRef({2, hostkit::ESampleSize::F32, false}, kBlock),
        probe({2, hostkit::ESampleSize::F32, false}, kBlock);
    orvane_test::Rng rng(51);
    for (int b = 0; b < 16; ++b) {
        const hostkit::Signal input = {rng.Noise(kBlock), rng.Noise(kBlock)};
        probeRef.SetInput(input);
        probe.SetInput(input);
        ASSERT_TRUE(orvane_test::Clean(probeRef.Process(reference.Clap(), kBlock)));
        // The same junk goes in with each block, so an effect that builds up slowly still has
        // sixteen blocks to appear in.
        ASSERT_TRUE(orvane_test::Clean(probe.Process(subject.Clap(), kBlock, junk.Clap())));
        for (uint32_t c = 0; c < 2; ++c) ASSERT_EQ(probe.Output(c, kBlock), probeRef.Output(c, kBlock)) << b;
    }
    // Processing is stopped first so that the junk also goes through flush outside a process call,
    // the other way events can arrive.
    subject.inst.StopProcessing();
    subject.Flush(junk);
    // The reference was sent no events at all, so equality means the subject still holds its
    // starting values.
    EXPECT_EQ(subject.Values(), reference.Values());
}

// A value a fuzzer might send: mostly inside the range, sometimes far outside it or not a number.
double FuzzValue(orvane_test::Rng& rng, const clap_param_info_t& info) {
    // Below(5) is zero about once in five draws, so about 80 percent of the values lie inside the
    // range.
    if (rng.Below(5) != 0) return rng.Uniform(info.min_value, info.max_value);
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
    // The index follows the size of the array, so entries can be added freely. With ten of them,
    // each turns up about once in fifty values.
    return wild[rng.Below(std::size(wild))];
}

// Many random parameter sets, and automation every 1, 10, 100 and 1000 samples: the output stays
// finite and within what the gain stages can reach (+12 dB output, +12 dB level match).
TEST_P(ConformanceParams, FuzzedAutomationKeepsTheOutputFiniteAndBounded) {
    constexpr uint32_t kBlock = 1024;
    // The two gains add up to +24 dB, a factor of 10^(24/20), or about 15.85; 16 leaves a small
    // margin. Raising either gain limit means raising this too.
    constexpr double kBound = 16.0;  // for input within +-1
    for (uint32_t spacing : {1u, 10u, 100u, 1000u}) {
        SCOPED_TRACE(::testing::Message() << "an event every " << spacing << " samples");
        // Only the spacing of 1 is odd, so events on each sample meet mono F32 in place, and the
        // other three spacings meet stereo F64 out of place.
        const orvane_test::Layout layout = spacing % 2 ? orvane_test::Layout{1, hostkit::ESampleSize::F32, true}
                                                       : orvane_test::Layout{2, hostkit::ESampleSize::F64, false};
        Plugin plugin(Kind());
        plugin.Start(layout.channels, 44100, kBlock);
        orvane_test::Probe probe(layout, kBlock);
        std::vector<clap_param_info_t> infos;
        for (uint32_t i = 0; i < plugin.ParamCount(); ++i) infos.push_back(plugin.Info(i));
        orvane_test::Rng rng(1000 + spacing);
        orvane_test::EventList events;
        for (int iteration = 0; iteration < 120; ++iteration) {
            // Iterations 0, 10, 20 and so on, twelve times in all, send one event per parameter
            // through flush, so the following block starts from a state that automation alone
            // would seldom reach.
            if (iteration % 10 == 0) {  // a whole new set between blocks
                events.Clear();
                for (const clap_param_info_t& info : infos) events.Param(info.id, FuzzValue(rng, info), 0);
                plugin.Flush(events);
            }
            const uint32_t frames = 1 + rng.Below(kBlock);
            events.Clear();
            // Times start at 0 in each block and rise by the spacing, which keeps the list in
            // order and inside the block: 25 frames at a spacing of 10 give events at 0, 10 and
            // 20. At a spacing of 1000, a block of 1000 frames or fewer gets just one.
            for (uint32_t t = 0; t < frames; t += spacing) {
                const clap_param_info_t& info = infos[rng.Below(uint32_t(infos.size()))];
                events.Param(info.id, FuzzValue(rng, info), t);
            }
            for (uint32_t c = 0; c < layout.channels; ++c) probe.SetInput(c, rng.Noise(frames));
            const orvane_test::CallResult r = probe.Process(plugin.Clap(), frames, events.Clap());
            ASSERT_TRUE(orvane_test::Clean(r)) << "iteration " << iteration;
            // A NaN fails this too, because no comparison with NaN is true.
            for (uint32_t c = 0; c < layout.channels; ++c)
                for (double v : probe.Output(c, frames)) ASSERT_LE(std::fabs(v), kBound) << "iteration " << iteration;
            // Checks what the plug-in has stored, since an infinite or NaN value could be kept
            // without having reached the audio yet.
            for (const double v : plugin.Values()) ASSERT_TRUE(std::isfinite(v));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceParams, ::testing::ValuesIn(orvane_test::kHostKinds),
                         [](const auto& info) { return std::string(orvane_test::HostName(info.param)); });

}  // namespace
