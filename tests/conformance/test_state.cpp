// clap.state as hosts use it and as a damaged project file abuses it: empty and random chunks,
// round trips into a new instance, streams that move a few bytes per call or fail, and the rescan a
// host is asked for after a load.
#include <cmath>
#include <cstring>
#include <limits>

#include "probe.h"

namespace {

using orvane_test::EHostKind;
using orvane_test::Plugin;

// Each case below runs once for every host kind that the instantiation at the end passes in. The
// helpers are static where the host kind plays no part.
class ConformanceState : public ::testing::TestWithParam<EHostKind> {
protected:
    EHostKind Kind() const { return GetParam(); }

    // Returns the plug-in's own verdict on the chunk. A small perRead forces the loader to gather
    // its data over many reads.
    static bool Load(const Plugin& p, std::vector<uint8_t> bytes, size_t perRead = hostkit::kUnlimited) {
        hostkit::IStream in(std::move(bytes), perRead);
        return p.inst.State()->load(p.Clap(), in.Clap());
    }
    // A refused save is recorded as a test failure but doesn't stop the test. The caller then
    // still gets whatever bytes reached the stream.
    static std::vector<uint8_t> Save(const Plugin& p, size_t perWrite = hostkit::kUnlimited) {
        hostkit::OStream out(perWrite);
        EXPECT_TRUE(p.inst.State()->save(p.Clap(), out.Clap()));
        return out.Bytes();
    }
    // The loop index serves as both position in Values() and parameter index for Info(), so the
    // two must share one order. Both limits are inclusive.
    static void ExpectInRange(const Plugin& p) {
        const std::vector<double> values = p.Values();
        for (uint32_t i = 0; i < values.size(); ++i) {
            const clap_param_info_t info = p.Info(i);
            EXPECT_TRUE(std::isfinite(values[i])) << info.name;
            EXPECT_GE(values[i], info.min_value) << info.name;
            EXPECT_LE(values[i], info.max_value) << info.name;
        }
    }
    // The recorded argument is a set of flags, so it is tested by bit: a rescan asked for with
    // other flags as well still counts, and one without the values flag doesn't.
    size_t ValueRescans(const Plugin& p) const {
        size_t n = 0;
        for (const hostkit::HostCall& call : p.host.Calls("params.rescan"))
            n += (call.a & CLAP_PARAM_RESCAN_VALUES) != 0;
        return n;
    }
    // Sets every parameter through a flush.
    static void SetAll(Plugin& p, const std::vector<double>& values) {
        orvane_test::EventList events;
        // Values are given by parameter index, while events address parameters by id, hence the
        // lookup. All of them sit at time 0 in one flush.
        for (uint32_t i = 0; i < values.size(); ++i) events.Param(p.Info(i).id, values[i], 0);
        p.Flush(events);
    }
};

TEST_P(ConformanceState, EmptyChunkIsRefused) {
    Plugin plugin(Kind());
    const std::vector<double> before = plugin.Values();
    // Refusal must be complete: the call returns false, no value moves, and the host isn't told of
    // a change that never happened.
    EXPECT_FALSE(Load(plugin, {}));
    EXPECT_EQ(plugin.Values(), before);
    EXPECT_EQ(ValueRescans(plugin), 0u);
}

TEST_P(ConformanceState, FailingStreamsFailTheCall) {
    Plugin plugin(Kind());
    const std::vector<uint8_t> chunk = Save(plugin);
    // Zero is missing here because a CLAP read uses it for the normal end of the stream. Negative
    // results mean failure, and -100 checks that the loader doesn't compare with -1 alone.
    for (int64_t result : {int64_t(-1), int64_t(-100)})
        for (size_t call : {size_t(0), size_t(1), size_t(3)}) {
            // With 17 bytes per read, the later failures strike after part of the chunk has been
            // delivered, not just at the start.
            hostkit::IStream in(chunk, 17);
            in.FailAtCall(call, result);
            EXPECT_FALSE(plugin.inst.State()->load(plugin.Clap(), in.Clap())) << call << ", " << result;
        }
    // For a write, zero means that no progress was made, so the save has to give up on it just as
    // it does on -1.
    for (int64_t result : {int64_t(0), int64_t(-1)})
        for (size_t after : {size_t(0), size_t(23), size_t(95)}) {
            hostkit::OStream out(hostkit::kUnlimited, after, result);
            EXPECT_FALSE(plugin.inst.State()->save(plugin.Clap(), out.Clap())) << after << ", " << result;
        }
    ExpectInRange(plugin);
    // None of the failed loads above may have announced new values.
    EXPECT_EQ(ValueRescans(plugin), 0u);
}

// What a damaged file hands a plug-in: random bytes of any length, and numbers no parameter holds.
TEST_P(ConformanceState, RandomChunksLeaveEveryValueInRange) {
    Plugin plugin(Kind());
    plugin.Start(2, 48000, 64);
    orvane_test::Rng rng(61);
    std::vector<std::vector<uint8_t>> chunks;
    // The sizes crowd around multiples of eight, the size of a double: 88 bytes hold 11 doubles
    // and 96 hold 12, each tried with one byte less and one more. The last is 1 MiB.
    for (size_t size : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(87), size_t(88), size_t(89), size_t(95),
                        size_t(96), size_t(97), size_t(104), size_t(4096), size_t(65536), size_t(1) << 20})
        chunks.push_back(rng.Bytes(size));
    const double unusual[] = {
        std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, 1e308, -1e308, 4.9e-324, -0.0, 0.5, 1e-300};
    // Each odd number fills a whole chunk of 11 or 12 doubles, that is 88 or 96 bytes. Nine
    // numbers in two lengths add 18 chunks to the 14 random ones.
    for (double odd : unusual)
        for (size_t count : {size_t(11), size_t(12)})
            chunks.push_back(hostkit::PackDoublesLe(std::vector<double>(count, odd)));
    orvane_test::Probe probe({2, hostkit::ESampleSize::F32, false}, 64);
    for (const std::vector<uint8_t>& chunk : chunks) {
        SCOPED_TRACE(::testing::Message() << chunk.size() << " bytes");
        // The result is ignored on purpose, since a damaged chunk may be refused or accepted. What
        // counts is the state left behind. Adding 1 keeps the read size from being zero, giving 1
        // to 300 bytes.
        Load(plugin, chunk, 1 + rng.Below(300));
        ExpectInRange(plugin);
        const std::vector<uint8_t> saved = Save(plugin);
        // Whatever the damaged chunk left behind, the plug-in must accept its own save of it and
        // then write the same bytes again.
        EXPECT_TRUE(Load(plugin, saved));
        EXPECT_EQ(Save(plugin), saved);
        probe.SetInput({rng.Noise(64), rng.Noise(64)});
        // Plug-in and probe live on through all chunks, so audio state harmed by one chunk can
        // also show up in a later block.
        ASSERT_TRUE(orvane_test::Clean(probe.Process(plugin.Clap(), 64)));
    }
}

// save -> new instance -> load gives the same values, and saving again gives the same bytes; the
// host streams move 17 bytes per read and 23 per write.
TEST_P(ConformanceState, RoundTripIntoANewInstanceIsExact) {
    orvane_test::Rng rng(71);
    Plugin probeInfo(Kind());
    std::vector<std::vector<double>> sets;
    std::vector<double> mins, maxs;
    for (uint32_t i = 0; i < probeInfo.ParamCount(); ++i) {
        mins.push_back(probeInfo.Info(i).min_value);
        maxs.push_back(probeInfo.Info(i).max_value);
    }
    // Twelve sets in all: every parameter at its minimum, every one at its maximum, then ten
    // random mixes from a fixed seed.
    sets.push_back(mins);
    sets.push_back(maxs);
    for (int s = 0; s < 10; ++s) {
        std::vector<double> v;
        for (uint32_t i = 0; i < mins.size(); ++i) v.push_back(rng.Uniform(mins[i], maxs[i]));
        sets.push_back(v);
    }
    for (size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(::testing::Message() << "set " << s);
        Plugin source(Kind());
        SetAll(source, sets[s]);
        const std::vector<uint8_t> whole = Save(source);
        const std::vector<uint8_t> chunk = Save(source, 23);
        // How the host splits the writes must not change the content of the chunk.
        EXPECT_EQ(chunk, whole);
        EXPECT_FALSE(chunk.empty());

        Plugin target(Kind());
        ASSERT_TRUE(Load(target, chunk, 17));
        const std::vector<double> a = source.Values(), b = target.Values();
        ASSERT_EQ(a.size(), b.size());
        // Comparing bytes is stricter than ==, which would treat 0.0 and -0.0 as equal.
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0) << i;
        EXPECT_EQ(Save(target, 23), chunk);
        // The target is new in each pass, so its count starts at zero and covers the single load
        // above.
        EXPECT_EQ(ValueRescans(target), Kind() == EHostKind::Full ? 1u : 0u);
    }
}

TEST_P(ConformanceState, HostIsAskedToRescanValuesAfterALoad) {
    Plugin plugin(Kind());
    const std::vector<uint8_t> chunk = Save(plugin);
    // The chunk holds the values the plug-in already has, yet a full host is still expected to get
    // one rescan.
    ASSERT_TRUE(Load(plugin, chunk));
    if (Kind() == EHostKind::Bare) {
        EXPECT_TRUE(plugin.host.Calls().empty());
        return;
    }
    const std::vector<hostkit::HostCall> rescans = plugin.host.Calls("params.rescan");
    ASSERT_EQ(rescans.size(), 1u);
    EXPECT_TRUE(rescans[0].a & CLAP_PARAM_RESCAN_VALUES);
    EXPECT_TRUE(rescans[0].on_main_thread);
    // A chunk cut to its first 40 bytes must be refused, and the count below stays at 1 because a
    // refused load asks for nothing.
    EXPECT_FALSE(Load(plugin, std::vector<uint8_t>(chunk.begin(), chunk.begin() + 40)));
    EXPECT_EQ(plugin.host.CallCount("params.rescan"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceState, ::testing::ValuesIn(orvane_test::kHostKinds),
                         [](const auto& info) { return std::string(orvane_test::HostName(info.param)); });

}  // namespace
