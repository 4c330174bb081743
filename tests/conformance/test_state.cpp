// clap.state as hosts use it and as a damaged project file abuses it: empty and random chunks,
// round trips into a new instance, streams that move a few bytes per call or fail, and the rescan a
// host is asked for after a load.
#include <cmath>
#include <cstring>
#include <limits>

#include "probe.h"

namespace {

using conf::HostKind;
using conf::Plugin;

class ConformanceState : public ::testing::TestWithParam<HostKind> {
protected:
    HostKind kind() const { return GetParam(); }

    static bool load(const Plugin& p, std::vector<uint8_t> bytes, size_t perRead = hostkit::kUnlimited) {
        hostkit::IStream in(std::move(bytes), perRead);
        return p.inst.state()->load(p.clap(), in.clap());
    }
    static std::vector<uint8_t> save(const Plugin& p, size_t perWrite = hostkit::kUnlimited) {
        hostkit::OStream out(perWrite);
        EXPECT_TRUE(p.inst.state()->save(p.clap(), out.clap()));
        return out.bytes();
    }
    static void expect_in_range(const Plugin& p) {
        const std::vector<double> values = p.values();
        for (uint32_t i = 0; i < values.size(); ++i) {
            const clap_param_info_t info = p.info(i);
            EXPECT_TRUE(std::isfinite(values[i])) << info.name;
            EXPECT_GE(values[i], info.min_value) << info.name;
            EXPECT_LE(values[i], info.max_value) << info.name;
        }
    }
    size_t value_rescans(const Plugin& p) const {
        size_t n = 0;
        for (const hostkit::HostCall& call : p.host.calls("params.rescan"))
            n += (call.a & CLAP_PARAM_RESCAN_VALUES) != 0;
        return n;
    }
    // Sets every parameter through a flush.
    static void set_all(Plugin& p, const std::vector<double>& values) {
        conf::EventList events;
        for (uint32_t i = 0; i < values.size(); ++i) events.param(p.info(i).id, values[i], 0);
        p.flush(events);
    }
};

TEST_P(ConformanceState, EmptyChunkIsRefused) {
    Plugin plugin(kind());
    const std::vector<double> before = plugin.values();
    EXPECT_FALSE(load(plugin, {}));
    EXPECT_EQ(plugin.values(), before);
    EXPECT_EQ(value_rescans(plugin), 0u);
}

TEST_P(ConformanceState, FailingStreamsFailTheCall) {
    Plugin plugin(kind());
    const std::vector<uint8_t> chunk = save(plugin);
    for (int64_t result : {int64_t(-1), int64_t(-100)})
        for (size_t call : {size_t(0), size_t(1), size_t(3)}) {
            hostkit::IStream in(chunk, 17);
            in.fail_at_call(call, result);
            EXPECT_FALSE(plugin.inst.state()->load(plugin.clap(), in.clap())) << call << ", " << result;
        }
    for (int64_t result : {int64_t(0), int64_t(-1)})
        for (size_t after : {size_t(0), size_t(23), size_t(95)}) {
            hostkit::OStream out(hostkit::kUnlimited, after, result);
            EXPECT_FALSE(plugin.inst.state()->save(plugin.clap(), out.clap())) << after << ", " << result;
        }
    expect_in_range(plugin);
    EXPECT_EQ(value_rescans(plugin), 0u);
}

// What a damaged file hands a plug-in: random bytes of any length, and numbers no parameter holds.
TEST_P(ConformanceState, RandomChunksLeaveEveryValueInRange) {
    Plugin plugin(kind());
    plugin.start(2, 48000, 64);
    conf::Rng rng(61);
    std::vector<std::vector<uint8_t>> chunks;
    for (size_t size : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(87), size_t(88), size_t(89), size_t(95),
                        size_t(96), size_t(97), size_t(104), size_t(4096), size_t(65536), size_t(1) << 20})
        chunks.push_back(rng.bytes(size));
    const double unusual[] = {
        std::numeric_limits<double>::quiet_NaN(), HUGE_VAL, -HUGE_VAL, 1e308, -1e308, 4.9e-324, -0.0, 0.5, 1e-300};
    for (double odd : unusual)
        for (size_t count : {size_t(11), size_t(12)})
            chunks.push_back(hostkit::pack_doubles_le(std::vector<double>(count, odd)));
    conf::Probe probe({2, hostkit::SampleSize::F32, false}, 64);
    for (const std::vector<uint8_t>& chunk : chunks) {
        SCOPED_TRACE(::testing::Message() << chunk.size() << " bytes");
        load(plugin, chunk, 1 + rng.below(300));
        expect_in_range(plugin);
        const std::vector<uint8_t> saved = save(plugin);
        EXPECT_TRUE(load(plugin, saved));
        EXPECT_EQ(save(plugin), saved);
        probe.set_input({rng.noise(64), rng.noise(64)});
        ASSERT_TRUE(conf::clean(probe.process(plugin.clap(), 64)));
    }
}

// save -> new instance -> load gives the same values, and saving again gives the same bytes; the
// host streams move 17 bytes per read and 23 per write.
TEST_P(ConformanceState, RoundTripIntoANewInstanceIsExact) {
    conf::Rng rng(71);
    Plugin probeInfo(kind());
    std::vector<std::vector<double>> sets;
    std::vector<double> mins, maxs;
    for (uint32_t i = 0; i < probeInfo.param_count(); ++i) {
        mins.push_back(probeInfo.info(i).min_value);
        maxs.push_back(probeInfo.info(i).max_value);
    }
    sets.push_back(mins);
    sets.push_back(maxs);
    for (int s = 0; s < 10; ++s) {
        std::vector<double> v;
        for (uint32_t i = 0; i < mins.size(); ++i) v.push_back(rng.uniform(mins[i], maxs[i]));
        sets.push_back(v);
    }
    for (size_t s = 0; s < sets.size(); ++s) {
        SCOPED_TRACE(::testing::Message() << "set " << s);
        Plugin source(kind());
        set_all(source, sets[s]);
        const std::vector<uint8_t> whole = save(source);
        const std::vector<uint8_t> chunk = save(source, 23);
        EXPECT_EQ(chunk, whole);
        EXPECT_FALSE(chunk.empty());

        Plugin target(kind());
        ASSERT_TRUE(load(target, chunk, 17));
        const std::vector<double> a = source.values(), b = target.values();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof(double)), 0) << i;
        EXPECT_EQ(save(target, 23), chunk);
        EXPECT_EQ(value_rescans(target), kind() == HostKind::Full ? 1u : 0u);
    }
}

TEST_P(ConformanceState, HostIsAskedToRescanValuesAfterALoad) {
    Plugin plugin(kind());
    const std::vector<uint8_t> chunk = save(plugin);
    ASSERT_TRUE(load(plugin, chunk));
    if (kind() == HostKind::Bare) {
        EXPECT_TRUE(plugin.host.calls().empty());
        return;
    }
    const std::vector<hostkit::HostCall> rescans = plugin.host.calls("params.rescan");
    ASSERT_EQ(rescans.size(), 1u);
    EXPECT_TRUE(rescans[0].a & CLAP_PARAM_RESCAN_VALUES);
    EXPECT_TRUE(rescans[0].on_main_thread);
    EXPECT_FALSE(load(plugin, std::vector<uint8_t>(chunk.begin(), chunk.begin() + 40)));
    EXPECT_EQ(plugin.host.call_count("params.rescan"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, ConformanceState, ::testing::ValuesIn(conf::kHostKinds),
                         [](const auto& info) { return std::string(conf::host_name(info.param)); });

}  // namespace
