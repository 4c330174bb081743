/*
 * Checks the declared parameters: ranges, defaults, clamping, normalised mapping, and the text
 * shown and read back. The parameter tests build their own Params, which declares the real set on
 * a bare plug-in base, so a value set in one test cannot reach another. Display and HostText turn
 * values into text for the comparisons. The last two tests cover the editor's table of controls
 * and the parsing of channel configuration strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "framework/plug/IOConfig.h"
#include "framework/plug/IPluginBase.h"
#include "plugin/EditorParameters.h"
#include "plugin/Parameters.h"

namespace {

using iplug::IParam;

// Member order matters: config is built first because the base is constructed from it, and the
// constructor body then declares the parameters into the finished base. An index must lie in 0 to
// kNumParams - 1, as the result of GetParam is dereferenced unchecked.
struct Params {
    iplug::Config config = [] {
        iplug::Config c;
        c.nParams = kNumParams;
        return c;
    }();
    iplug::IPluginBase plugin{config};
    Params() { DeclareParameters(plugin); }
    IParam& operator[](int i) { return *plugin.GetParam(i); }
};

// A negative result means the text did not fit. EXPECT reports it, since ASSERT cannot be used in
// a function that returns a value.
std::string Display(const IParam& param, double value) {
    char text[64];
    EXPECT_GE(param.GetDisplay(value, text, sizeof text), 0);
    return text;
}

std::string HostText(const IParam& param, double value) {
    char text[64];
    EXPECT_GE(param.GetDisplayWithLabel(value, text, sizeof text), 0);
    return text;
}

TEST(ParamRules, DeclaredRangesAndPrecision) {
    Params p;
    struct Row {
        int index;
        const char* name;
        double def, min, max;
        int precision;
        bool stepped;
    };
    // Exact comparison works because these are whole numbers, which a double holds exactly.
    const Row rows[] = {
        {kThreshold, "Threshold", -18, -36, 0, 1, false},
        {kRatio, "Ratio", 2, 1, 6, 1, false},
        {kAttack, "Attack", 30, 1, 100, 0, false},
        {kRelease, "Release", 150, 50, 600, 0, false},
        {kKnee, "Knee", 6, 0, 12, 1, false},
        {kDetectorHPF, "Detector HPF", 80, 20, 250, 0, false},
        {kStereoLink, "Stereo Link", 100, 0, 100, 0, false},
        {kMix, "Mix", 100, 0, 100, 0, false},
        {kOutput, "Output", 0, -12, 12, 1, false},
        {kMode, "Mode", 0, 0, 1, 0, true},
        {kActive, "Active", 1, 0, 1, 0, true},
        {kLevelMatch, "Level Match", 0, 0, 1, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(p[row.index].GetName(), row.name);
        EXPECT_EQ(p[row.index].GetDefault(), row.def);
        EXPECT_EQ(p[row.index].Value(), row.def);
        EXPECT_EQ(p[row.index].GetMin(), row.min);
        EXPECT_EQ(p[row.index].GetMax(), row.max);
        EXPECT_EQ(p[row.index].GetDisplayPrecision(), row.precision);
        EXPECT_EQ(p[row.index].GetStepped(), row.stepped);
    }
}

TEST(ParamRules, ConstrainQuantisesOnlySteppedParameters) {
    Params p;
    struct Row {
        int index;
        double in, out;
    };
    // Stepped values go to the nearest step, with a tie going up: 0.5 gives 1 and 0.49 gives 0.
    // Continuous values are only clamped, so an infinity ends at the limit on its side, such as 50
    // for Release.
    const Row rows[] = {
        {kActive, 1.7, 1},         {kActive, 0.5, 1},
        {kActive, 0.49, 0},        {kActive, -3, 0},
        {kMode, 0.6, 1},           {kThreshold, -18.04, -18.04},  // continuous values keep their precision
        {kThreshold, -50, -36},    {kAttack, 500, 100},
        {kRelease, -INFINITY, 50}, {kOutput, INFINITY, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(p[row.index].Constrain(row.in), row.out);
    }
}

TEST(ParamRules, SetIgnoresNaN) {
    Params p;
    // 4.0 differs from the default of 2, so a NaN that reset the parameter would be noticed as
    // well as one that was stored.
    p[kRatio].Set(4.0);
    p[kRatio].Set(NAN);
    EXPECT_EQ(p[kRatio].Value(), 4.0);
}

// The mapping is (value - min) / (max - min): Ratio's default gives (2 - 1) / 5 = 0.2, and back
// again 1 + 0.2 * 5 = 2. Plain values outside the range end at 0 or 1.
TEST(ParamRules, NormalisedMappingIsLinear) {
    Params p;
    EXPECT_DOUBLE_EQ(p[kThreshold].GetDefault(true), 0.5);
    EXPECT_DOUBLE_EQ(p[kRatio].GetDefault(true), 0.2);
    EXPECT_DOUBLE_EQ(p[kAttack].GetDefault(true), 29.0 / 99.0);
    EXPECT_DOUBLE_EQ(p[kRelease].GetDefault(true), 100.0 / 550.0);
    EXPECT_DOUBLE_EQ(p[kDetectorHPF].GetDefault(true), 60.0 / 230.0);
    EXPECT_DOUBLE_EQ(p[kRatio].FromNormalized(0.2), 2.0);
    EXPECT_EQ(p[kThreshold].ToNormalized(-100), 0.0);
    EXPECT_EQ(p[kThreshold].ToNormalized(10), 1.0);
}

TEST(ParamRules, DisplayTexts) {
    Params p;
    struct Row {
        int index;
        double value;
        const char* display;
        const char* host;
    };
    // What rounds to zero shows as "0.0", as it reads back, never "-0.0".
    const Row rows[] = {
        {kThreshold, -18, "-18.0", "-18.0 dB"},
        {kThreshold, -0.04, "0.0", "0.0 dB"},
        {kOutput, -1e-12, "0.0", "0.0 dB"},
        {kOutput, -0.06, "-0.1", "-0.1 dB"},
        {kOutput, 0.0, "0.0", "0.0 dB"},
        {kOutput, -0.0, "0.0", "0.0 dB"},
        {kRatio, 2, "2.0", "2.0 :1"},
        {kAttack, 30.5, "31", "31 ms"},
        {kAttack, 100, "100", "100 ms"},
        {kDetectorHPF, 80, "80", "80 Hz"},
        {kMix, 100, "100", "100 %"},
        {kMode, 0, "CLEAN", "CLEAN"},
        {kMode, 1, "GLUE", "GLUE"},
        {kActive, 1, "on", "on"},
        {kLevelMatch, 0, "off", "off"},
    };
    // Rounding decides the sign: at one decimal -0.06 keeps it as "-0.1", while -0.04 loses it.
    // Attack's 30.5 is a tie at no decimals and must go up to 31, where rounding ties to even
    // would give 30.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(Display(p[row.index], row.value), row.display);
        EXPECT_EQ(HostText(p[row.index], row.value), row.host);
    }
}

TEST(ParamRules, DisplayFailsWhenTheBufferIsTooSmall) {
    Params p;
    char text[9];
    // On success the result is the text's length without the terminator.
    EXPECT_EQ(p[kThreshold].GetDisplayWithLabel(-18, text, 9), 8);  // "-18.0 dB" and its terminator
    EXPECT_EQ(p[kThreshold].GetDisplayWithLabel(-18, text, 8), -1);
}

TEST(ParamRules, ParsingTexts) {
    Params p;
    struct Row {
        int index;
        const char* text;
        double value;
    };
    // Text without a usable number counts as 0 and is then clamped, so "abc" gives 0 for Threshold
    // but 1 for Ratio. "nan" and "inf" are treated the same way, whereas "1e999" is a number too
    // large to hold and gives the maximum, 6. Named values match by exact case, and a digit is not
    // accepted in their place.
    const Row rows[] = {
        {kThreshold, "-20 dB", -20}, {kThreshold, "  -20.5dB", -20.5},
        {kThreshold, "abc", 0},      {kThreshold, "", 0},
        {kThreshold, "-1e1", -10},   {kThreshold, "-99", -36},
        {kRatio, "abc", 1},          {kRelease, "x", 50},
        {kRatio, "+3.5 :1", 3.5},    {kRatio, "nan", 1},
        {kRatio, "inf", 1},          {kRatio, "1e999", 6},
        {kRatio, ".5e1", 5},         {kMode, "GLUE", 1},
        {kMode, "Glue", 0},          {kMode, "1", 0},
        {kActive, "on", 1},          {kActive, "1", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(p[row.index].StringToValue(row.text), row.value);
    }
}

TEST(ParamRules, TextRoundTripsForEveryParameter) {
    Params p;
    for (int i = 0; i < kNumParams; ++i) {
        for (double n : {0.0, 0.13, 0.5, 0.77, 1.0}) {
            const double value = p[i].Constrain(p[i].FromNormalized(n));
            const std::string text = HostText(p[i], value);
            // Texts are compared, not values, because display rounding loses digits: Attack at
            // 0.13 is 13.87, shown as "14 ms", which reads back as 14 and shows the same text
            // again.
            EXPECT_EQ(HostText(p[i], p[i].StringToValue(text.c_str())), text) << p[i].GetName();
        }
    }
}

// The editor's controls edit the parameters named by their captions, and every switch explains itself.
TEST(ParamRules, EditorControlsComeFromTheParameters) {
    orvane_editor::EditorModel model;
    BindEditorParameters(model);
    // The rows hold references into model, so model must outlive them. Both mode buttons edit the
    // one Mode parameter.
    const struct {
        const orvane_editor::ParamControl& control;
        int param;
        const char* caption;
        bool ownTooltip;
    } rows[] = {
        {model.knobs[0], kThreshold, "THRESHOLD", false},
        {model.knobs[1], kRatio, "RATIO", false},
        {model.knobs[2], kAttack, "ATTACK", false},
        {model.knobs[3], kRelease, "RELEASE", false},
        {model.knobs[4], kKnee, "KNEE", false},
        {model.knobs[5], kDetectorHPF, "DETECTOR HPF", false},
        {model.knobs[6], kStereoLink, "STEREO LINK", false},
        {model.knobs[7], kMix, "MIX", false},
        {model.knobs[8], kOutput, "OUTPUT", false},
        {model.modes[0], kMode, "CLEAN", true},
        {model.modes[1], kMode, "GLUE", true},
        {model.active, kActive, "ACTIVE", true},
        {model.levelMatch, kLevelMatch, "LEVEL MATCH", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(row.control.param, row.param);
        EXPECT_STREQ(row.control.caption, row.caption);
        if (row.ownTooltip)
            EXPECT_GT(std::strlen(row.control.tooltip), 20u);
        else
            EXPECT_EQ(row.control.tooltip, nullptr);
    }
}

TEST(ChannelConfigs, ParsesConfigurationsAndSides) {
    // The malformed last entry is skipped without losing the three before it. NChannels(true) is
    // the input side.
    const auto configs = iplug::ParseChannelIOStr("1-1 2-2 0-2 bad");
    ASSERT_EQ(configs.size(), 3u);
    EXPECT_EQ(configs[0].name, "1-1");
    EXPECT_EQ(configs[1].NChannels(true), 2);
    EXPECT_EQ(configs[2].NChannels(true), 0);
    EXPECT_EQ(configs[2].NChannels(false), 2);
}

}  // namespace
