// Orvane's clap.state: the 96-byte chunk of twelve little-endian doubles, the 88-byte older layout,
// short and failing streams, and what the host is told.
#include "orvane_rig.h"

namespace {

using namespace orvane_test;
using hostkit::IStream;
using hostkit::OStream;
using hostkit::pack_doubles_le;
using hostkit::unpack_doubles_le;

const std::vector<double> kDefaults = {-18, 2, 30, 150, 6, 80, 100, 100, 0, 0, 1, 0};
const std::vector<double> kOther = {-24, 3, 10, 300, 3, 120, 50, 80, 2, 1, 0, 1};

class OrvaneState : public ::testing::Test {
protected:
    bool load(const std::vector<uint8_t>& bytes, size_t per_read = hostkit::kUnlimited) {
        IStream in(bytes, per_read);
        return rig.inst.state()->load(rig.inst.clap(), in.clap());
    }
    std::vector<double> saved() {
        OStream out;
        EXPECT_TRUE(rig.inst.state()->save(rig.inst.clap(), out.clap()));
        EXPECT_EQ(out.bytes().size(), 96u);
        return unpack_doubles_le(out.bytes());
    }
    // The plain values as the host reads them back through clap.params.
    std::vector<double> plain_values() {
        std::vector<double> v;
        for (clap_id i = 0; i < kNumParams; ++i) {
            const ParamSpec& p = kParams[i];
            const double h = rig.value(i);
            v.push_back(p.stepped ? h : p.min + h * (p.max - p.min));
        }
        return v;
    }
    static void expect_near(const std::vector<double>& a, const std::vector<double>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << kParams[i].name;
    }
    size_t rescans() {
        size_t n = 0;
        for (const auto& c : rig.host.calls("params.rescan")) n += c.a == CLAP_PARAM_RESCAN_VALUES ? 1 : 100;
        return n;
    }

    Rig rig;
};

TEST_F(OrvaneState, DefaultsSaveAsNinetySixBytes) {
    OStream out;
    ASSERT_TRUE(rig.inst.state()->save(rig.inst.clap(), out.clap()));
    EXPECT_EQ(out.bytes(), pack_doubles_le(kDefaults));
    EXPECT_EQ(rescans(), 0u);
}

TEST_F(OrvaneState, RoundTripsThroughAnotherInstance) {
    ASSERT_TRUE(load(pack_doubles_le(kOther)));
    expect_near(plain_values(), kOther);
    EXPECT_EQ(saved(), kOther);
    EXPECT_EQ(rescans(), 1u);

    Rig other;
    IStream in(pack_doubles_le(saved()));
    ASSERT_TRUE(other.inst.state()->load(other.inst.clap(), in.clap()));
    OStream out;
    ASSERT_TRUE(other.inst.state()->save(other.inst.clap(), out.clap()));
    EXPECT_EQ(unpack_doubles_le(out.bytes()), kOther);
}

TEST_F(OrvaneState, OlderLayoutTurnsLevelMatchOff) {
    rig.set(kLevelMatch, 1);
    ASSERT_EQ(rig.value(kLevelMatch), 1.0);
    const std::vector<double> eleven(kOther.begin(), kOther.begin() + 11);
    ASSERT_TRUE(load(pack_doubles_le(eleven)));
    std::vector<double> expected = eleven;
    expected.push_back(0);
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(rig.value(kLevelMatch), 0.0);
    EXPECT_EQ(rescans(), 1u);
}

TEST_F(OrvaneState, LongerChunkUsesTheFirstTwelveValues) {
    std::vector<double> thirteen = kOther;
    thirteen.push_back(12345.0);
    ASSERT_TRUE(load(pack_doubles_le(thirteen)));
    EXPECT_EQ(saved(), kOther);
    EXPECT_EQ(rescans(), 1u);
}

TEST_F(OrvaneState, StoredValuesAreConstrained) {
    std::vector<double> wild = kDefaults;
    wild[kAttack] = 500;
    wild[kMode] = 0.6;
    wild[kThreshold] = -99;
    wild[kActive] = 0.4;
    ASSERT_TRUE(load(pack_doubles_le(wild)));
    const std::vector<double> s = saved();
    EXPECT_EQ(s[kAttack], 100);
    EXPECT_EQ(s[kMode], 1);
    EXPECT_EQ(s[kThreshold], -36);
    EXPECT_EQ(s[kActive], 0);
}

// A chunk that ends early applies the values it holds, reports failure and tells the host nothing.
TEST_F(OrvaneState, ShortChunksApplyWhatFitsAndFail) {
    struct Case {
        size_t bytes, applied;
    };
    for (const Case c : {Case{40, 5}, Case{0, 0}, Case{7, 0}, Case{95, 11}, Case{89, 11}, Case{8, 1}}) {
        Rig fresh;
        const std::vector<uint8_t> full = pack_doubles_le(kOther);
        IStream in(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.bytes)));
        EXPECT_FALSE(fresh.inst.state()->load(fresh.inst.clap(), in.clap())) << c.bytes;
        OStream out;
        ASSERT_TRUE(fresh.inst.state()->save(fresh.inst.clap(), out.clap()));
        std::vector<double> expected = kDefaults;
        std::copy(kOther.begin(), kOther.begin() + c.applied, expected.begin());
        EXPECT_EQ(unpack_doubles_le(out.bytes()), expected) << c.bytes;
        EXPECT_EQ(fresh.host.call_count("params.rescan"), 0u) << c.bytes;
    }
}

TEST_F(OrvaneState, ByteByByteStreamRestoresTheSame) {
    ASSERT_TRUE(load(pack_doubles_le(kOther), 1));
    EXPECT_EQ(saved(), kOther);
    std::vector<double> older(kOther.begin(), kOther.begin() + 11);
    ASSERT_TRUE(load(pack_doubles_le(older), 3));
    older.push_back(0);
    EXPECT_EQ(saved(), older);
}

TEST_F(OrvaneState, ReadErrorFailsWithNothingApplied) {
    for (int64_t error : {-1, -1000}) {
        IStream in(pack_doubles_le(kOther), 8);
        in.fail_at_call(3, error);  // after 24 bytes, three values' worth
        EXPECT_FALSE(rig.inst.state()->load(rig.inst.clap(), in.clap()));
        EXPECT_EQ(saved(), kDefaults);
    }
    IStream atEnd(pack_doubles_le(kOther));
    atEnd.fail_at_call(1);  // the whole chunk arrived, then an error instead of the end
    EXPECT_FALSE(rig.inst.state()->load(rig.inst.clap(), atEnd.clap()));
    EXPECT_EQ(saved(), kDefaults);
    EXPECT_EQ(rescans(), 0u);
}

TEST_F(OrvaneState, SaveFailsOnAStreamThatStopsAccepting) {
    struct Case {
        size_t after;
        int64_t result;
    };
    for (const Case c : {Case{0, 0}, Case{0, -1}, Case{50, 0}, Case{95, -7}}) {
        OStream out(hostkit::kUnlimited, c.after, c.result);
        EXPECT_FALSE(rig.inst.state()->save(rig.inst.clap(), out.clap())) << c.after << " " << c.result;
    }
}

TEST_F(OrvaneState, SaveCompletesThroughPartialWrites) {
    OStream out(23);
    ASSERT_TRUE(rig.inst.state()->save(rig.inst.clap(), out.clap()));
    EXPECT_EQ(out.bytes(), pack_doubles_le(kDefaults));
    EXPECT_EQ(out.calls(), 5u);
}

TEST_F(OrvaneState, RestoredSettingsReachTheAudio) {
    rig.start(2);
    std::vector<double> bypassed = kDefaults;
    bypassed[kActive] = 0;
    ASSERT_TRUE(load(pack_doubles_le(bypassed)));
    hostkit::AudioIO io(2, 512, hostkit::SampleSize::F64);
    const auto input = square(0.9, 48, 512);
    io.set_input(0, input);
    io.set_input(1, input);
    rig.inst.process(io, 512);
    const auto out = io.output(0, 512);
    for (size_t i = 240; i < 512; ++i) ASSERT_EQ(out[i], input[i]) << i;
}

}  // namespace
