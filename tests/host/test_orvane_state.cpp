// Orvane's clap.state: the 96-byte chunk of twelve little-endian doubles, the 88-byte older layout,
// short and failing streams, and what the host is told.
#include <limits>

#include "orvane_rig.h"

namespace {

using namespace orvane_test;
using hostkit::IStream;
using hostkit::OStream;
using hostkit::PackDoublesLe;
using hostkit::UnpackDoublesLe;

// Values are plain units in parameter id order, the order in which the chunk stores them. Several
// tests cut or extend these lists by position, so a new or moved parameter shifts every
// expectation built on them.
const std::vector<double> kDefaults = {-18, 2, 30, 150, 6, 80, 100, 100, 0, 0, 1, 0};
// Differs from kDefaults in all twelve places, so a value that a load skipped shows up as its
// default. The last value, level match, is 1, which lets the older-layout tests tell a forced 0
// from a leftover.
const std::vector<double> kOther = {-24, 3, 10, 300, 3, 120, 50, 80, 2, 1, 0, 1};

class OrvaneState : public ::testing::Test {
protected:
    // Returns the plug-in's own answer instead of asserting on it, so the caller decides whether
    // success is expected. perRead caps how many bytes one read hands over, which forces the
    // loader to assemble values from pieces.
    bool Load(const std::vector<uint8_t>& bytes, size_t perRead = hostkit::kUnlimited) {
        IStream in(bytes, perRead);
        return rig.inst.State()->load(rig.inst.Clap(), in.Clap());
    }
    // Saves afresh on each call and checks the size on the way, so a test that compares settings
    // through this helper also proves that the current layout was written, even after an older
    // chunk was loaded.
    std::vector<double> Saved() {
        OStream out;
        EXPECT_TRUE(rig.inst.State()->save(rig.inst.Clap(), out.Clap()));
        EXPECT_EQ(out.Bytes().size(), 96u);
        return UnpackDoublesLe(out.Bytes());
    }
    // The plain values as the host reads them back through clap.params.
    std::vector<double> PlainValues() {
        std::vector<double> v;
        for (clap_id i = 0; i < kNumParams; ++i) {
            const ParamSpec& p = kParams[i];
            const double h = rig.Value(i);
            // The host sees stepped parameters as they are and the others scaled linearly to 0..1.
            // Threshold runs from -36 to 0, so -24 reads as 1/3 and comes back as -36 + 1/3 * 36 =
            // -24, give or take rounding.
            v.push_back(p.stepped ? h : p.min + h * (p.max - p.min));
        }
        return v;
    }
    static void ExpectNear(const std::vector<double>& a, const std::vector<double>& b) {
        // Guards the indexing of b and kParams below. A failed ASSERT leaves only this helper, so
        // the calling test carries on.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << kParams[i].name;
    }
    size_t Rescans() {
        size_t n = 0;
        // A rescan with any flags other than exactly VALUES counts as 100. A test that expects 1
        // therefore fails on a wrong flag as well as on a missing or repeated call.
        for (const auto& c : rig.host.Calls("params.rescan")) n += c.a == CLAP_PARAM_RESCAN_VALUES ? 1 : 100;
        return n;
    }

    Rig rig;
};

TEST_F(OrvaneState, DefaultsSaveAsNinetySixBytes) {
    OStream out;
    ASSERT_TRUE(rig.inst.State()->save(rig.inst.Clap(), out.Clap()));
    // Compares raw bytes rather than decoded doubles, which pins the order and encoding of the
    // chunk as well as its values.
    EXPECT_EQ(out.Bytes(), PackDoublesLe(kDefaults));
    EXPECT_EQ(Rescans(), 0u);
}

TEST_F(OrvaneState, RoundTripsThroughAnotherInstance) {
    ASSERT_TRUE(Load(PackDoublesLe(kOther)));
    ExpectNear(PlainValues(), kOther);
    // Saved values must match exactly, while the values read through clap.params went through
    // scaling and get the 1e-9 tolerance.
    EXPECT_EQ(Saved(), kOther);
    EXPECT_EQ(Rescans(), 1u);

    // The second instance starts from its own defaults and receives only the bytes the first one
    // saved, so matching kOther proves the chunk carries every setting by itself.
    Rig other;
    IStream in(PackDoublesLe(Saved()));
    ASSERT_TRUE(other.inst.State()->load(other.inst.Clap(), in.Clap()));
    OStream out;
    ASSERT_TRUE(other.inst.State()->save(other.inst.Clap(), out.Clap()));
    EXPECT_EQ(UnpackDoublesLe(out.Bytes()), kOther);
}

TEST_F(OrvaneState, OlderLayoutTurnsLevelMatchOff) {
    // Level match is off by default, so it is switched on first. Otherwise the 0 expected after
    // the load would prove nothing.
    rig.Set(kLevelMatch, 1);
    ASSERT_EQ(rig.Value(kLevelMatch), 1.0);
    // Eleven doubles make the 88-byte layout. The value left out is the twelfth, level match.
    const std::vector<double> eleven(kOther.begin(), kOther.begin() + 11);
    ASSERT_TRUE(Load(PackDoublesLe(eleven)));
    std::vector<double> expected = eleven;
    expected.push_back(0);
    EXPECT_EQ(Saved(), expected);
    EXPECT_EQ(rig.Value(kLevelMatch), 0.0);
    EXPECT_EQ(Rescans(), 1u);
}

TEST_F(OrvaneState, LongerChunkUsesTheFirstTwelveValues) {
    std::vector<double> thirteen = kOther;
    // Gives 13 * 8 = 104 bytes. The surplus value has to be ignored, neither stored nor taken as a
    // reason to refuse the chunk.
    thirteen.push_back(12345.0);
    ASSERT_TRUE(Load(PackDoublesLe(thirteen)));
    EXPECT_EQ(Saved(), kOther);
    EXPECT_EQ(Rescans(), 1u);
}

TEST_F(OrvaneState, StoredValuesAreConstrained) {
    std::vector<double> wild = kDefaults;
    // Finite values outside what a parameter takes do not fail the load. Attack 500 is cut to 100
    // and threshold -99 to -36, while the stepped ones go to the nearest step: mode 0.6 becomes 1
    // and active 0.4 becomes 0.
    wild[kAttack] = 500;
    wild[kMode] = 0.6;
    wild[kThreshold] = -99;
    wild[kActive] = 0.4;
    ASSERT_TRUE(Load(PackDoublesLe(wild)));
    const std::vector<double> s = Saved();
    EXPECT_EQ(s[kAttack], 100);
    EXPECT_EQ(s[kMode], 1);
    EXPECT_EQ(s[kThreshold], -36);
    EXPECT_EQ(s[kActive], 0);
}

// Chunks and streams as hosts and damaged projects hand them over. A load either changes every value
// it carries and asks the host to rescan, or fails and changes nothing; an instance's earlier
// settings never show through.
TEST(OrvaneStateLoads, ChangeAllOrNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
    // A starting state whose level match is on and whose other continuous values are away from the
    // defaults. It reveals a failed load that resets the instance, or an older chunk that leaves
    // level match as it was.
    const std::vector<double> earlier = {-6, 5, 80, 500, 10, 200, 10, 30, -3, 0, 1, 1};
    const std::vector<uint8_t> other = PackDoublesLe(kOther);
    // Cuts the kOther chunk to its first n bytes, so n must not exceed 96.
    auto bytes = [&](size_t n) { return std::vector<uint8_t>(other.begin(), other.begin() + std::ptrdiff_t(n)); };
    auto longer = [&](size_t extra) {
        std::vector<uint8_t> b = other;
        b.resize(b.size() + extra, 0xA5);
        return b;
    };
    std::vector<double> odd = kOther;
    // Each value that is not finite is replaced by that parameter's default, not by a range limit
    // or the earlier setting: an infinite ratio loads as 2. The remaining values of the same chunk
    // still load as stored.
    odd[kThreshold] = nan, odd[kRatio] = inf, odd[kMix] = -inf, odd[kMode] = -nan;
    std::vector<double> oddLoaded = kOther;
    oddLoaded[kThreshold] = kDefaults[kThreshold], oddLoaded[kRatio] = kDefaults[kRatio];
    oddLoaded[kMix] = kDefaults[kMix], oddLoaded[kMode] = kDefaults[kMode];
    std::vector<double> older(kOther.begin(), kOther.begin() + 11);
    std::vector<double> olderLoaded = older;
    olderLoaded.push_back(0);

    struct Case {
        const char* name;
        std::vector<uint8_t> chunk;
        // Read sizes that do not divide the chunk make values straddle reads. The 88 bytes at 13 a
        // read arrive as six full reads, 78 bytes, and a last one of 10.
        size_t perRead;
        std::optional<std::vector<double>> loaded;  // none: the load fails
    };
    const Case cases[] = {
        {"empty", {}, hostkit::kUnlimited, std::nullopt},
        {"7 bytes", bytes(7), hostkit::kUnlimited, std::nullopt},
        {"one value", bytes(8), hostkit::kUnlimited, std::nullopt},
        {"40 bytes", bytes(40), hostkit::kUnlimited, std::nullopt},
        {"40 bytes, 3 a read", bytes(40), 3, std::nullopt},
        {"87 bytes", bytes(87), hostkit::kUnlimited, std::nullopt},
        {"89 bytes", bytes(89), hostkit::kUnlimited, std::nullopt},
        {"95 bytes, 1 a read", bytes(95), 1, std::nullopt},
        {"96 bytes", other, hostkit::kUnlimited, kOther},
        {"96 bytes, 7 a read", other, 7, kOther},
        {"96 bytes, 95 then 1", other, 95, kOther},
        {"older 88 bytes, 13 a read", PackDoublesLe(older), 13, olderLoaded},
        {"one byte more", longer(1), hostkit::kUnlimited, kOther},
        {"a value more, 5 a read", longer(8), 5, kOther},
        {"8 MB more, 4097 a read", longer(size_t(8) << 20), 4097, kOther},
        {"8 MB more, 1000 a read", longer(size_t(8) << 20), 1000, kOther},
        {"not finite", PackDoublesLe(odd), hostkit::kUnlimited, oddLoaded},
        {"not finite, 3 a read", PackDoublesLe(odd), 3, oddLoaded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs from both starting states. From the defaults alone, a failed load that
        // wrongly reset the settings would look the same as one that left them untouched.
        for (const std::vector<double>& before : {kDefaults, earlier}) {
            Rig rig;
            if (before != kDefaults) {
                ASSERT_TRUE(rig.inst.LoadState(PackDoublesLe(before)));
                // Drops what the host recorded while the starting state was loaded, so the rescan
                // count below belongs to the load under test.
                rig.host.ClearRecords();
            }
            IStream in(c.chunk, c.perRead);
            EXPECT_EQ(rig.inst.State()->load(rig.inst.Clap(), in.Clap()), c.loaded.has_value());
            const std::vector<double> after = UnpackDoublesLe(rig.inst.SaveState().value());
            // A successful load must give the listed values whatever came before, and a failed one
            // must leave the starting state exactly.
            EXPECT_EQ(after, c.loaded.value_or(before));
            EXPECT_EQ(rig.host.CallCount("params.rescan"), c.loaded ? 1u : 0u);
            // What the host reads through clap.params agrees with what is saved.
            for (clap_id i = 0; i < kNumParams; ++i)
                EXPECT_NEAR(rig.Value(i), HostValue(i, after[i]), 1e-12) << kParams[i].name;
        }
    }
}

TEST_F(OrvaneState, ByteByByteStreamRestoresTheSame) {
    ASSERT_TRUE(Load(PackDoublesLe(kOther), 1));
    EXPECT_EQ(Saved(), kOther);
    std::vector<double> older(kOther.begin(), kOther.begin() + 11);
    ASSERT_TRUE(Load(PackDoublesLe(older), 3));
    // The load of kOther just before left level match on, so the 0 appended here has to come from
    // the older layout.
    older.push_back(0);
    EXPECT_EQ(Saved(), older);
}

TEST_F(OrvaneState, ReadErrorFailsWithNothingApplied) {
    for (int64_t error : {-1, -1000}) {
        IStream in(PackDoublesLe(kOther), 8);
        // Calls are counted from zero: reads 0, 1 and 2 deliver 8 bytes each and the fourth fails.
        // The values already received must not reach the parameters.
        in.FailAtCall(3, error);  // after 24 bytes, three values' worth
        EXPECT_FALSE(rig.inst.State()->load(rig.inst.Clap(), in.Clap()));
        EXPECT_EQ(Saved(), kDefaults);
    }
    // With unlimited reads the first call delivers all 96 bytes. A loader that stopped there would
    // report success, so this requires it to read on to the end of the stream before applying
    // anything.
    IStream atEnd(PackDoublesLe(kOther));
    atEnd.FailAtCall(1);  // the whole chunk arrived, then an error instead of the end
    EXPECT_FALSE(rig.inst.State()->load(rig.inst.Clap(), atEnd.Clap()));
    EXPECT_EQ(Saved(), kDefaults);
    EXPECT_EQ(Rescans(), 0u);
}

TEST_F(OrvaneState, SaveFailsOnAStreamThatStopsAccepting) {
    struct Case {
        size_t after;
        int64_t result;
    };
    // Zero and negative write results must both end the save as a failure. With 95 the stream
    // stops one byte short of the whole chunk, so nearly complete is still not saved.
    for (const Case c : {Case{0, 0}, Case{0, -1}, Case{50, 0}, Case{95, -7}}) {
        OStream out(hostkit::kUnlimited, c.after, c.result);
        EXPECT_FALSE(rig.inst.State()->save(rig.inst.Clap(), out.Clap())) << c.after << " " << c.result;
    }
}

TEST_F(OrvaneState, SaveCompletesThroughPartialWrites) {
    OStream out(23);
    ASSERT_TRUE(rig.inst.State()->save(rig.inst.Clap(), out.Clap()));
    EXPECT_EQ(out.Bytes(), PackDoublesLe(kDefaults));
    // Four writes of 23 bytes carry 92 and a fifth carries the last 4. The count also shows that
    // nothing is written again or after the end.
    EXPECT_EQ(out.Calls(), 5u);
}

TEST_F(OrvaneState, RestoredSettingsReachTheAudio) {
    rig.Start(2);
    std::vector<double> bypassed = kDefaults;
    bypassed[kActive] = 0;
    // The load comes after Start, so the change has to reach a plug-in that is already running.
    ASSERT_TRUE(Load(PackDoublesLe(bypassed)));
    hostkit::AudioIO io(2, 512, hostkit::ESampleSize::F64);
    const auto input = Square(0.9, 48, 512);
    io.SetInput(0, input);
    io.SetInput(1, input);
    rig.inst.Process(io, 512);
    const auto out = io.Output(0, 512);
    // The first 240 frames are left unchecked to give the change to bypass time to complete. From
    // there on the output must equal the input exactly, not just closely.
    for (size_t i = 240; i < 512; ++i) ASSERT_EQ(out[i], input[i]) << i;
}

}  // namespace
