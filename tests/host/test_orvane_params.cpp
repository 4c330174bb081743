// Orvane's twelve parameters through clap.params: their info, texts both ways, and how values set
// by the host are constrained.
#include <cstring>

#include "orvane_rig.h"

namespace {

using namespace orvane_test;

TEST(OrvaneParams, InfoForAllTwelve) {
    Rig rig;
    const auto infos = rig.inst.ParamInfos();
    ASSERT_EQ(infos.size(), 12u);
    for (clap_id i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(kParams[i].name);
        const clap_param_info_t& info = infos[i];
        // Id and index are the same number, which is what lets kParams be indexed by id throughout
        // the tests.
        EXPECT_EQ(info.id, i);
        EXPECT_STREQ(info.name, kParams[i].name);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.cookie, nullptr);
        // Stepped parameters differ in the lowest bit alone. The whole word is compared, so a flag
        // added or dropped fails too.
        EXPECT_EQ(info.flags, kParams[i].stepped ? 0x8021u : 0x8020u);
        EXPECT_EQ(info.min_value, 0.0);
        EXPECT_EQ(info.max_value, 1.0);
        EXPECT_DOUBLE_EQ(info.default_value, HostValue(i, kParams[i].def));
        // A fresh instance already stands at the defaults it announces.
        EXPECT_DOUBLE_EQ(rig.Value(i), info.default_value);
    }
    // The normalised defaults a host stores, to the last bit where they are exact.
    EXPECT_EQ(infos[kThreshold].default_value, 0.5);
    // Host values are linear in the real range, (value - min) / (max - min). Attack's 30 ms in 1
    // to 100 gives 29/99, Release's 150 ms in 50 to 600 gives 100/550, and the 80 Hz filter in 20
    // to 250 gives 60/230.
    EXPECT_DOUBLE_EQ(infos[kAttack].default_value, 29.0 / 99.0);
    EXPECT_DOUBLE_EQ(infos[kRelease].default_value, 100.0 / 550.0);
    EXPECT_DOUBLE_EQ(infos[kDetectorHPF].default_value, 60.0 / 230.0);
    EXPECT_EQ(infos[kActive].default_value, 1.0);

    // With ids from 0 to 11, 12 is the first index past the end.
    clap_param_info_t unused{};
    EXPECT_FALSE(rig.inst.Params()->get_info(rig.inst.Clap(), 12, &unused));
}

TEST(OrvaneParams, ValueToText) {
    Rig rig;
    struct Case {
        clap_id id;
        double host;
        const char* text;
    };
    // The way back from host value to text: Threshold at 0.5 is -36 + 0.5 * 36 = -18. Values out
    // of range are clamped first, so Output at 2.0 reads as at 1.0, and a stepped value goes to
    // the nearer step, so Mode at 0.7 is GLUE.
    const Case cases[] = {
        {kThreshold, 0.5, "-18.0 dB"},
        {kThreshold, 0.0, "-36.0 dB"},
        {kThreshold, 1.0, "0.0 dB"},
        {kKnee, 0.0, "0.0 dB"},
        {kRatio, 0.2, "2.0 :1"},
        {kAttack, 1.0, "100 ms"},
        {kAttack, 29.0 / 99, "30 ms"},
        {kRelease, 0.0, "50 ms"},
        {kDetectorHPF, 60.0 / 230, "80 Hz"},
        {kMix, 1.0, "100 %"},
        {kStereoLink, 0.5, "50 %"},
        {kOutput, 0.5, "0.0 dB"},
        {kOutput, 1.0, "12.0 dB"},
        {kOutput, 2.0, "12.0 dB"},
        {kMode, 0, "CLEAN"},
        {kMode, 1, "GLUE"},
        {kActive, 1, "on"},
        {kLevelMatch, 0, "off"},
        {kMode, 0.7, "GLUE"},
    };
    // A refused conversion becomes "(false)", a text no case expects, so it fails as a readable
    // mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(rig.inst.Text(c.id, c.host).value_or("(false)"), c.text) << kParams[c.id].name << " " << c.host;
}

TEST(OrvaneParams, ValueToTextRefusesABufferTooSmallAndWritesNothing) {
    Rig rig;
    char buf[16];
    // The fill makes any stray write visible. The comparisons below take all 16 bytes by length,
    // as the buffer holds no terminator yet.
    std::memset(buf, 'x', sizeof buf);
    // "-18.0 dB" is 8 characters: it needs 9 with the terminator.
    EXPECT_FALSE(rig.inst.Params()->value_to_text(rig.inst.Clap(), kThreshold, 0.5, buf, 8));
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(16, 'x'));
    EXPECT_FALSE(rig.inst.Params()->value_to_text(rig.inst.Clap(), kMode, 0, buf, 0));
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(16, 'x'));
    // Exactly enough room must do: 9 succeeds where 8 failed.
    ASSERT_TRUE(rig.inst.Params()->value_to_text(rig.inst.Clap(), kThreshold, 0.5, buf, 9));
    EXPECT_STREQ(buf, "-18.0 dB");
}

TEST(OrvaneParams, TextToValue) {
    Rig rig;
    struct Case {
        clap_id id;
        const char* text;
        double host;
    };
    // A continuous parameter reads the leading number, ignores what follows, then clamps and
    // normalises: "-20 dB" gives (-20 + 36) / 36 = 16/36. Text without a number counts as 0 in
    // real units, so "abc" is 0 dB, the top of Threshold, yet the bottom of Ratio. Stepped
    // parameters give 1 only for the exact text of their upper step, case included; even "1" gives
    // 0.
    const Case cases[] = {
        {kThreshold, "-20 dB", 16.0 / 36},
        {kThreshold, "-20", 16.0 / 36},
        {kThreshold, "  -9.0dB", 27.0 / 36},
        {kThreshold, "-1e1", 26.0 / 36},
        {kThreshold, "abc", 1.0},
        {kThreshold, "-99", 0.0},
        {kRatio, "abc", 0.0},
        {kRelease, "", 0.0},
        {kAttack, "500 ms", 1.0},
        {kMix, "50 %", 0.5},
        {kOutput, "+6", 0.75},
        {kMode, "GLUE", 1},
        {kMode, "Glue", 0},
        {kMode, "CLEAN", 0},
        {kMode, "1", 0},
        {kActive, "off", 0},
        {kActive, "on", 1},
        {kLevelMatch, "on", 1},
        {kLevelMatch, "ON", 0},
    };
    for (const Case& c : cases) {
        const auto v = rig.inst.Parse(c.id, c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_NEAR(*v, c.host, 1e-12) << kParams[c.id].name << " '" << c.text << "'";
    }
}

TEST(OrvaneParams, FlushAppliesConstrainedValues) {
    Rig rig;
    struct Case {
        clap_id id;
        double sent, stored;
    };
    // Stepped values switch at 0.5, which itself counts as on. Threshold at 0.123 is about -31.57
    // dB; its text has one decimal, but the stored value keeps the rest.
    const Case cases[] = {
        {kActive, 1.7, 1},
        {kActive, 0.5, 1},
        {kActive, -3, 0},
        {kActive, 0.49, 0},
        {kMode, 0.6, 1},
        {kLevelMatch, 1, 1},
        // Continuous values are clamped but not quantised to their display step.
        {kThreshold, 0.123, 0.123},
        {kThreshold, 1.5, 1.0},
        {kMix, -0.2, 0.0},
    };
    for (const Case& c : cases) {
        rig.Set(c.id, c.sent);
        EXPECT_DOUBLE_EQ(rig.Value(c.id), c.stored) << kParams[c.id].name << " " << c.sent;
    }
}

TEST(OrvaneParams, FlushIgnoresWhatIsNotItsOwn) {
    Rig rig;
    hostkit::InputEvents events;
    // The valid Mix change comes after the events to be ignored, so it also shows that the flush
    // carries on past them. Had the first event been taken, Threshold would read 0.0 instead of
    // 0.5.
    events
        .ParamValue(kThreshold, 0.0, 0, 1)  // another event space
        .ParamValue(12, 0.3)
        .ParamValue(CLAP_INVALID_ID, 0.3)
        .GestureBegin(kMix)
        .Raw(CLAP_EVENT_NOTE_ON, 0, CLAP_CORE_EVENT_SPACE_ID, sizeof(clap_event_note_t))
        .Raw(999, 0, CLAP_CORE_EVENT_SPACE_ID)
        .ParamValue(kMix, 0.25)
        .GestureEnd(kMix);
    rig.inst.Flush(events);
    EXPECT_EQ(rig.Value(kThreshold), 0.5);
    EXPECT_EQ(rig.Value(kMix), 0.25);
    for (clap_id i = 0; i < kNumParams; ++i)
        if (i != kMix) {
            // Ids 12 and CLAP_INVALID_ID must not land on some other parameter either, so all but
            // Mix are checked against their defaults.
            EXPECT_DOUBLE_EQ(rig.Value(i), HostValue(i, kParams[i].def)) << kParams[i].name;
        }
}

}  // namespace
