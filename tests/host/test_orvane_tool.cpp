// orvane-host against the real plug-in: what info reports and what an offline render does.
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "orvane_rig.h"
#include "tool_runner.h"

namespace {

using orvane_test::ReadWav;
using orvane_test::RunTool;
using orvane_test::TempDir;

TEST(OrvaneTool, InfoReportsTheWholePlugin) {
    const auto r = RunTool({"info", ORVANE_CLAP_PATH});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each fragment is looked up on its own, so their order is not checked and one run reports all
    // that are missing. The Detector HPF default is the scaled form of its text: (80 - 20) / (250
    // - 20) = 0.2608695652173913.
    for (const char* text : {
             "  id:           \"org.Halvendt.Orvane\"\n",
             "  features:     \"audio-effect\" \"compressor\" \"stereo\" \"mono\"\n",
             "  extensions:   clap.audio-ports clap.audio-ports-config clap.gain-adjustment-metering/0 clap.gui "
             "clap.latency clap.params clap.posix-fd-support clap.render clap.state clap.tail clap.timer-support "
             "clap.preset-load/2 clap.remote-controls/2\n",
             "  parameters: 12\n",
             "    [5] \"Detector HPF\"\n        flags:   0x8020 (automatable, requires-process)\n"
             "        range:   0 .. 1, default 0.2608695652173913\n        module:  \"\"\n"
             "        texts:   default \"80 Hz\", min \"20 Hz\", max \"250 Hz\"\n",
             "    [9] \"Mode\"\n        flags:   0x8021 (stepped, automatable, requires-process)\n",
             "        texts:   default \"CLEAN\", min \"CLEAN\", max \"GLUE\"\n",
             "  [0] \"1-1\": 1 in, 1 out, main input 1 ch mono, main output 1 ch mono\n"
             "    input  port 0: id 0, \"Input\", 1 ch mono, flags 0x000f (main, 64-bit, prefers 64-bit, common "
             "sample size), in-place pair none\n",
             "    output port 0: id 0, \"Output\", 2 ch stereo,",
             "  latency:      0 samples at 48000 Hz\n  tail:         0 samples\n",
         })
        EXPECT_NE(r.out.find(text), std::string::npos) << "missing:\n" << text << "\nin:\n" << r.out;
}

// Gives each test a fresh folder holding one second of stereo input. The channels differ in level
// and period, so a swap or a mix-up of channels changes the result.
class OrvaneToolRender : public ::testing::Test {
protected:
    void SetUp() override {
        in = dir.File("in.wav");
        // Only the path is set here. No output file exists until a render succeeds, which the
        // refusal test relies on when it lists the folder.
        out = dir.File("out.wav");
        orvane_test::WriteWav(in, {orvane_test::Square(0.9, 48, 48000), orvane_test::Square(0.5, 96, 48000)}, 48000,
                              SF_FORMAT_FLOAT);
    }
    // Every call writes to the same output path, so a test that compares two renders has to read
    // the first result before it starts the second.
    orvane_test::ToolResult Render(std::vector<std::string> extra) {
        std::vector<std::string> args{"process", ORVANE_CLAP_PATH, in, out};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool(args);
    }
    TempDir dir;
    std::string in, out;
};

TEST_F(OrvaneToolRender, BypassedRenderReturnsTheInput) {
    // 48000 frames in blocks of 333 make 144 full blocks and a last one of 48, so the short final
    // block is covered too.
    const auto r = Render({"--set", "active=off", "--block", "333"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto src = ReadWav(in), dst = ReadWav(out);
    ASSERT_EQ(dst.signal.size(), 2u);
    ASSERT_EQ(dst.signal[0].size(), 48000u);
    // The render keeps the sample format of its input, here 32-bit float, which is what makes the
    // exact comparison below possible.
    EXPECT_EQ(dst.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // Settings apply from the first frame: activation starts the controls at them, with no ramp.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 48000; ++i) ASSERT_EQ(dst.signal[c][i], src.signal[c][i]) << c << "," << i;
}

TEST_F(OrvaneToolRender, SettingsByUnitsAndTextsCompress) {
    const auto gentle = Render({});
    ASSERT_EQ(gentle.status, 0) << gentle.err;
    // Uses the last sample, after a full second, when the compressor has had time to settle. The
    // absolute value is needed because a square wave may end on its negative half.
    const double gentlePeak = std::fabs(ReadWav(out).signal[0].back());

    // Mixes the accepted spellings: a name in another case (ratio), bare numbers, a number with
    // its unit (1 ms) and a step's text (GLUE).
    const auto hard = Render({"--set", "Threshold=-30", "--set", "ratio=6", "--set", "Mode=GLUE", "--set",
                              "Detector HPF=150", "--set", "Level Match=off", "--set", "Attack=1 ms"});
    ASSERT_EQ(hard.status, 0) << hard.err;
    // The tool echoes each setting under the parameter's own name and in its own text, so ratio=6
    // is reported as "Ratio = 6.0 :1".
    for (const char* line : {"Threshold = -30.0 dB\n", "Ratio = 6.0 :1\n", "Mode = GLUE\n", "Detector HPF = 150 Hz\n",
                             "Level Match = off\n", "Attack = 1 ms\n"})
        EXPECT_NE(hard.err.find(line), std::string::npos) << line << " in " << hard.err;
    // Less than half the default render's level means over 6 dB of further reduction, a margin
    // that does not depend on the exact gain curve.
    EXPECT_LT(std::fabs(ReadWav(out).signal[0].back()), gentlePeak * 0.5);
    // The louder channel peaks at 0.9, and 20 * log10(0.9) is -0.92.
    EXPECT_NE(hard.out.find("input:  peak -0.92 dBFS"), std::string::npos) << hard.out;
}

TEST_F(OrvaneToolRender, StateFileRoundTrip) {
    const std::string state = dir.File("preset.bin");
    ASSERT_EQ(Render({"--set", "Threshold=-24", "--set", "Mode=GLUE", "--state-out", state}).status, 0);
    // The defaults with only threshold and mode changed. The byte comparison below shows that the
    // state file is the bare clap.state chunk, with nothing added around it.
    std::vector<double> expected = {-24, 2, 30, 150, 6, 80, 100, 100, 0, 1, 1, 0};
    std::ifstream f(state, std::ios::binary);
    // The extra parentheses around the first iterator matter: without them this line would declare
    // a function instead of reading the file.
    std::vector<uint8_t> saved((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, hostkit::PackDoublesLe(expected));

    // Read now because the next render overwrites the file. That render passes no --set, so
    // identical samples can only come from the restored state.
    const auto first = ReadWav(out);
    ASSERT_EQ(Render({"--state-in", state}).status, 0);
    EXPECT_EQ(ReadWav(out).signal, first.signal);
}

TEST_F(OrvaneToolRender, RefusesValuesTheParametersCannotTake) {
    struct Case {
        std::string set, message;
    };
    // Each message must tell the user what would have been accepted. "Knees" is close to Knee but
    // is not matched to it; the answer is the full list of names.
    const Case cases[] = {
        {"Threshold=-40", "out of range (-36.0 dB to 0.0 dB)"},
        {"Threshold=soft", "cannot read 'soft' as a value for Threshold"},
        {"Mode=warm", "expected one of CLEAN, GLUE"},
        {"Level Match=maybe", "expected one of off, on"},
        {"Knees=3",
         "valid names: Threshold, Ratio, Attack, Release, Knee, Detector HPF, Stereo Link, Mix, Output, "
         "Mode, Active, Level Match"},
    };
    for (const Case& c : cases) {
        const auto r = Render({"--set", c.set});
        EXPECT_EQ(r.status, 1) << c.set;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Checked after every case, so neither an output file nor a partly written one may remain
        // from a refused run.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"in.wav"});
    }
}

}  // namespace

namespace {

// Width and height from a PNG file's header chunk; 0 x 0 when the file is not a PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[24] = {};
    // A missing file or one shorter than 24 bytes fails the read and also gives 0 x 0, so callers
    // need no separate check that the file exists.
    if (!f.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    auto be = [&](int at) {
        // PNG stores its numbers with the highest byte first. The bytes 00 00 05 78 give 5 * 256 +
        // 120 = 1400. Widening to 32 unsigned bits before the shift keeps a high first byte from
        // overflowing a signed int.
        return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3];
    };
    // Eight signature bytes, a four-byte length and a four-byte chunk type come first, which puts
    // the width at 16 and the height at 20.
    return {be(16), be(20)};
}

TEST_F(OrvaneToolRender, SnapshotDrawsTheEditorAtItsScale) {
    const std::string png = dir.File("editor.png");
    struct Case {
        std::vector<std::string> extra;
        uint32_t width, height;
    };
    // The size is 1400 x 910 times the scale, in whole pixels: at 0.65 the height is 591.5 and
    // comes out as 592. The cases also cover both ways of writing an option, with a space and with
    // an equals sign.
    const Case cases[] = {
        {{}, 1400, 910},
        {{"--scale", "0.65", "--set", "Mode=GLUE"}, 910, 592},
        {{"--scale=1.5", "--audio", in}, 2100, 1365},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"snapshot", ORVANE_CLAP_PATH, png};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(PngSize(png), std::make_pair(c.width, c.height)) << r.out;
    }
}

TEST_F(OrvaneToolRender, SnapshotRefusesBadArgumentsAndLeavesNoFile) {
    const std::string png = dir.File("editor.png");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 is for a command line that is itself wrong, such as a scale beyond 1.5 or an option
    // of another command. Status 1 is for a well-formed request that fails on a file or a
    // parameter name.
    const Case cases[] = {
        {{"snapshot", ORVANE_CLAP_PATH, png, "--scale", "3"}, 2, "--scale needs a draw scale from 0.65 to 1.5"},
        {{"snapshot", ORVANE_CLAP_PATH}, 2, "snapshot takes a plug-in path and an output PNG"},
        {{"snapshot", ORVANE_CLAP_PATH, png, "--block", "64"}, 2, "unknown option '--block' for 'snapshot'"},
        {{"snapshot", ORVANE_CLAP_PATH, png, "--audio", dir.File("missing.wav")}, 1, "missing.wav"},
        {{"snapshot", ORVANE_CLAP_PATH, png, "--set", "Nonsense=1"}, 1, "Nonsense"},
    };
    for (const Case& c : cases) {
        const auto r = RunTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // All cases share one path and none may create it, so a file left by one case would make
        // the later ones fail as well.
        EXPECT_FALSE(std::filesystem::exists(png)) << c.message;
    }
}

TEST_F(OrvaneToolRender, PresetsAreListedAndRenderAsTheirSettings) {
    // Has to be in place before the tool runs, since the user preset location expected below lies
    // inside this test's folder.
    const orvane_test::UserDataFolder userData(dir.Path());
    const auto list = RunTool({"presets", ORVANE_CLAP_PATH});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("factory: Drum Bus Squash - "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("location: User presets (" + dir.Path() + "/Orvane/Presets)"), std::string::npos);

    const auto preset = Render({"--preset", "Drum Bus Squash"});
    ASSERT_EQ(preset.status, 0) << preset.err;
    EXPECT_NE(preset.err.find("preset = Drum Bus Squash\n"), std::string::npos) << preset.err;
    const auto withPreset = ReadWav(out);
    // Spells out the preset as eight settings. The four not named, Stereo Link, Mode, Active and
    // Level Match, stay at their defaults, so the preset must sound the same as those defaults
    // there.
    const auto set = Render({"--set", "Threshold=-28", "--set", "Ratio=6", "--set", "Attack=3", "--set", "Release=80",
                             "--set", "Knee=3", "--set", "Detector HPF=60", "--set", "Mix=45", "--set", "Output=2"});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(ReadWav(out).signal, withPreset.signal);

    // The start of an existing preset's name is not enough; the whole name is required.
    const auto missing = Render({"--preset", "Drum Bus"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no preset called 'Drum Bus'"), std::string::npos) << missing.err;
}

}  // namespace
