// Presets as hosts reach them: the preset-discovery factory indexed with an indexer's callbacks, the
// factory presets loaded through clap.preset-load with exactly their values, user preset files in the
// user data folder, and files that cannot be loaded, which change nothing and say why.
#include <filesystem>
#include <fstream>

#include "host_test_support.h"
#include "orvane_rig.h"

namespace {

using namespace orvane_test;
namespace fs = std::filesystem;

// The factory presets, by name: plain values in parameter order.
struct Row {
    const char* name;
    // values[i] belongs to kParams[i]. The tests index a row by every id below kNumParams and
    // compare it whole with the saved state, so a row must hold exactly one value for each
    // parameter.
    std::vector<double> values;
};
// The order of the rows matters as well: the discovery test matches row i with listed preset i.
// Rows 0 and 1 also supply valid file text to the tests on unloadable files and unknown keys.
const Row kFactory[] = {
    {"Mix Bus Glue", {-20, 2.0, 30, 200, 6, 90, 100, 100, 1.0, 1, 1, 0}},
    {"Drum Bus Squash", {-28, 6.0, 3, 80, 3, 60, 100, 45, 2.0, 0, 1, 0}},
    {"Mastering Touch", {-14, 1.5, 50, 300, 12, 120, 100, 100, 0.0, 1, 1, 1}},
    {"Clean Peak Catcher", {-8, 6.0, 1, 60, 1, 20, 100, 100, 0.0, 0, 1, 0}},
    {"Acoustic Glue", {-22, 1.8, 60, 450, 9, 100, 80, 100, 1.0, 1, 1, 0}},
    {"Vocal Bus Smooth", {-24, 3.0, 10, 150, 6, 150, 100, 100, 2.0, 1, 1, 0}},
    {"Low End Control", {-18, 3.0, 15, 120, 6, 20, 100, 100, 1.0, 0, 1, 0}},
    {"Wide Stereo Bus", {-20, 2.5, 25, 250, 6, 80, 40, 100, 1.0, 1, 1, 0}},
    {"Gentle Leveler", {-30, 1.3, 80, 600, 12, 60, 100, 100, 0.0, 1, 1, 1}},
    {"Transient Keeper", {-20, 3.0, 40, 90, 4, 80, 100, 100, 1.5, 0, 1, 0}},
};

// Each test sees a user data folder of its own.
class OrvanePresets : public ::testing::Test {
protected:
    fs::path Folder() const { return fs::path(data.Path()) / "Orvane" / "Presets"; }
    fs::path Write(const std::string& file, const std::string& text) {
        fs::create_directories(Folder());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned. Binary mode keeps each line end as a single newline on
        // Windows too.
        std::ofstream(Folder() / file, std::ios::binary) << text;
        return Folder() / file;
    }
    // Stepped parameters reach the host as plain values, the others as a position from 0 to 1,
    // which is scaled back here: with a range of 0 to 100, a host value of 0.65 gives 65.
    static std::vector<double> PlainValues(Rig& rig) {
        std::vector<double> v;
        for (clap_id i = 0; i < kNumParams; ++i) {
            const ParamSpec& p = kParams[i];
            const double h = rig.Value(i);
            v.push_back(p.stepped ? h : p.min + h * (p.max - p.min));
        }
        return v;
    }
    static bool Load(Rig& rig, uint32_t kind, const char* location, const char* key) {
        const auto* presets = rig.inst.Ext<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
        EXPECT_NE(presets, nullptr);
        return presets && presets->from_location(rig.inst.Clap(), kind, location, key);
    }
    // A file of every parameter's display text for these values, as the plug-in shows them.
    static std::string TextOf(Rig& rig, const std::vector<double>& values) {
        std::string text = "# written by a test\n";
        for (clap_id i = 0; i < kNumParams; ++i)
            text += std::string(kParams[i].name) + " = " + *rig.inst.Text(i, HostValue(i, values[i])) + "\n";
        return text;
    }

    // Declared before userData, which takes its path: members are built in this order and
    // destroyed in reverse, so data outlives its user.
    orvane_test::TempDir data;
    orvane_test::UserDataFolder userData{data.Path()};
};

TEST_F(OrvanePresets, DiscoveryAsAHostRunsIt) {
    Write("My Bus.orvanepreset",
          "Threshold = -12 dB\nRatio = 3\nAttack = 5 ms\nRelease = 100 ms\nKnee = 0 dB\n"
          "Detector HPF = 60 Hz\nStereo Link = 50 %\nMix = 70 %\nOutput = 1 dB\nMode = GLUE\n"
          "Active = on\nLevel Match = off\n");
    Write("Broken.orvanepreset", "Threshold = -12 dB\n");
    Write("notes.txt", "not a preset");
    hostkit::Library library(ORVANE_CLAP_PATH);
    const void* factory = library.Entry()->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(library.Entry()->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT), factory);

    const hostkit::PresetIndex index = hostkit::IndexPresets(library);
    EXPECT_EQ(index.providers, std::vector<std::string>{"org.Halvendt.Orvane.presets"});
    EXPECT_EQ(index.extensions, std::vector<std::string>{"orvanepreset"});
    ASSERT_EQ(index.locations.size(), 2u);
    EXPECT_EQ(index.locations[0].kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN));
    EXPECT_EQ(index.locations[0].flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
    EXPECT_EQ(index.locations[1].kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_FILE));
    EXPECT_EQ(index.locations[1].flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));
    EXPECT_EQ(index.locations[1].location, Folder().string());

    // Ten factory rows and My Bus make eleven; the broken file and notes.txt add no entry.
    ASSERT_EQ(index.presets.size(), std::size(kFactory) + 1);
    for (size_t i = 0; i < std::size(kFactory); ++i) {
        const hostkit::PresetEntry& e = index.presets[i];
        EXPECT_EQ(e.name, kFactory[i].name);
        EXPECT_EQ(e.load_key, kFactory[i].name);
        EXPECT_EQ(e.kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN));
        EXPECT_EQ(e.flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT));
        EXPECT_EQ(e.plugin_ids, std::vector<std::string>{"clap:org.Halvendt.Orvane"});
        EXPECT_FALSE(e.description.empty());
    }
    // User presets come after the factory ones. The text of this file holds no name, so "My Bus"
    // can only come from the file name without its extension.
    const hostkit::PresetEntry& user = index.presets.back();
    EXPECT_EQ(user.name, "My Bus");
    EXPECT_EQ(user.kind, uint32_t(CLAP_PRESET_DISCOVERY_LOCATION_FILE));
    EXPECT_EQ(user.location, (Folder() / "My Bus.orvanepreset").string());
    EXPECT_EQ(user.flags, uint32_t(CLAP_PRESET_DISCOVERY_IS_USER_CONTENT));
    EXPECT_EQ(user.plugin_ids, std::vector<std::string>{"clap:org.Halvendt.Orvane"});
    // The broken file is reported, not listed.
    ASSERT_EQ(index.errors.size(), 2u);
    // The text must name the file and Ratio, the first parameter after the Threshold line that is
    // all the file holds.
    EXPECT_NE(index.errors[0].find("Broken.orvanepreset"), std::string::npos);
    EXPECT_NE(index.errors[0].find("no value for Ratio"), std::string::npos);
}

TEST_F(OrvanePresets, EachFactoryPresetLoadsExactlyItsValues) {
    for (const Row& row : kFactory) {
        SCOPED_TRACE(row.name);
        // A new instance for each row starts from the defaults, so no value left by the previous
        // preset can make a later one pass.
        Rig rig;
        rig.Start(2);
        ASSERT_TRUE(Load(rig, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, row.name));
        const std::vector<double> values = PlainValues(rig);
        // The tolerance covers the trip from plain value to the host's 0 to 1 scale and back,
        // which can lose the last bits of a double.
        for (clap_id i = 0; i < kNumParams; ++i) EXPECT_NEAR(values[i], row.values[i], 1e-12) << kParams[i].name;
        const auto loaded = rig.host.Calls("preset_load.loaded");
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].text, std::string("|") + row.name);
        // The host hears each parameter the preset moved, inside a gesture, at the next process call.
        hostkit::AudioIO io(2, 64, hostkit::ESampleSize::F64);
        hostkit::OutputEvents out;
        rig.inst.Process(io, 64, nullptr, &out);
        size_t moved = 0;
        for (clap_id i = 0; i < kNumParams; ++i) moved += row.values[i] != kParams[i].def;
        EXPECT_EQ(out.ParamValues().size(), moved);
        for (const clap_event_param_value_t& e : out.ParamValues())
            EXPECT_NEAR(e.value, HostValue(e.param_id, row.values[e.param_id]), 1e-12);
        // Each moved parameter gives three events, gesture begin, value and gesture end, so five
        // moved parameters make fifteen events.
        EXPECT_EQ(out.size(), 3 * moved);
        const std::optional<std::vector<uint8_t>> state = rig.inst.SaveState();
        // No tolerance here: the state must hold the preset's own doubles, in parameter order, not
        // values recomputed from the host's scale.
        EXPECT_EQ(hostkit::UnpackDoublesLe(*state), row.values);
    }
}

TEST_F(OrvanePresets, UserPresetRoundTripsThroughItsFile) {
    // These go through display text and are compared exactly, so a value with more digits than the
    // display shows would come back different. All but Active must also differ from the defaults,
    // or the event count at the end is wrong.
    const std::vector<double> values = {-17.5, 2.7, 12, 333, 4.5, 140, 65, 80, -2.5, 1, 1, 1};
    Rig writer;
    const fs::path file = Write("Round Trip.orvanepreset", TextOf(writer, values));
    Rig rig;  // flushes reach the host as gestures too, not processing
    ASSERT_TRUE(Load(rig, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.string().c_str(), nullptr));
    EXPECT_EQ(hostkit::UnpackDoublesLe(*rig.inst.SaveState()), values);
    EXPECT_GE(rig.host.CallCount("params.request_flush"), 1u);
    hostkit::OutputEvents out;
    // This instance was never started, so no process call can deliver the changes; the flush has
    // to carry them.
    rig.inst.Flush(hostkit::InputEvents(), &out);
    EXPECT_EQ(out.ParamValues().size(), size_t(kNumParams - 1));  // Active stays on
}

TEST_F(OrvanePresets, FilesThatCannotLoadChangeNothingAndSayWhy) {
    Rig writer;
    const std::string whole = TextOf(writer, kFactory[0].values);
    // Cuts one line, newline included: for "Knee = 6 dB" the newline is 11 characters in and 12
    // are erased. The name must occur in the text, since erase throws when find returns npos.
    auto without = [&](const std::string& name) {
        std::string t = whole;
        const size_t at = t.find(name + " = ");
        t.erase(at, t.find('\n', at) - at + 1);
        return t;
    };
    struct Case {
        const char* name;
        std::string file;
        std::string text;
        const char* why;
    };
    // The overlong file ends in one long comment line, which would be skipped but for its length.
    // Cases that replace a line drop the good one first, as a second line for the same parameter
    // would fail for being a duplicate.
    const Case cases[] = {
        {"a missing parameter", "a.orvanepreset", without("Knee"), "no value for Knee"},
        {"no equals sign", "b.orvanepreset", whole + "Ratio 3\n", "is not \"Name = value\""},
        {"a value no parameter reads", "c.orvanepreset", without("Ratio") + "Ratio = lots\n", "is no value for Ratio"},
        {"a mode that does not exist", "d.orvanepreset", without("Mode") + "Mode = LOUD\n", "is no value for Mode"},
        {"a parameter twice", "e.orvanepreset", whole + "Mix = 10 %\n", "a second time"},
        {"not a number", "f.orvanepreset", without("Output") + "Output = nan dB\n", "is no value for Output"},
        {"far too long", "g.orvanepreset", whole + std::string(70000, '#'), "longer than a preset"},
        {"another extension", "h.txt", whole, "is not a .orvanepreset file"},
        {"empty", "i.orvanepreset", "", "no value for Threshold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Taken before the load, so the comparison after it also catches a file applied in part,
        // up to the line that fails.
        const std::vector<double> before = PlainValues(rig);
        const fs::path file = Write(c.file, c.text);
        EXPECT_FALSE(Load(rig, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.string().c_str(), nullptr));
        EXPECT_EQ(PlainValues(rig), before);
        const auto errors = rig.host.Calls("preset_load.on_error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find(c.why), std::string::npos) << errors[0].text;
        EXPECT_EQ(rig.host.CallCount("preset_load.loaded"), 0u);
    }
    Rig rig;
    EXPECT_FALSE(
        Load(rig, CLAP_PRESET_DISCOVERY_LOCATION_FILE, (Folder() / "none.orvanepreset").string().c_str(), nullptr));
    EXPECT_FALSE(Load(rig, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "No Such Preset"));
    EXPECT_FALSE(Load(rig, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr));
    // The key is a real preset name, so only the unknown location kind can make this fail.
    EXPECT_FALSE(Load(rig, 7, nullptr, "Mix Bus Glue"));
    EXPECT_EQ(rig.host.CallCount("preset_load.on_error"), 4u);
}

TEST_F(OrvanePresets, UnknownKeysAreSkipped) {
    Rig writer;
    // A line with an unknown name is skipped as long as it has an equals sign, even two as in
    // "Another = x = y". A line with none fails the load, as the "Ratio 3" case above shows.
    const std::string text =
        "Future Knob = 11\n" + TextOf(writer, kFactory[1].values) + "Another = x = y\n# a comment\n\n";
    const fs::path file = Write("newer.orvanepreset", text);
    Rig rig;
    ASSERT_TRUE(Load(rig, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.string().c_str(), nullptr));
    EXPECT_EQ(hostkit::UnpackDoublesLe(*rig.inst.SaveState()), kFactory[1].values);
}

}  // namespace
