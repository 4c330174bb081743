// orvane-host as a user runs it, against the fixture gain plug-in: what it writes, what it refuses,
// and that a refused or failed run leaves no file behind.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>

#include "tool_runner.h"

namespace {

using orvane_test::EErrorStream;
using orvane_test::ReadWav;
using orvane_test::RunTool;
using orvane_test::TempDir;
using orvane_test::WriteWav;

// A low rate keeps the files small: the fixture's 4000 frames last half a second.
constexpr int kRate = 8000;

// Each test gets its own folder with a stereo input, so the folder listings below can be compared
// exactly. The two channels differ in level and pitch, which exposes swapped channels.
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = dir.File("in.wav");
        out = dir.File("out.wav");
        WriteWav(in, {orvane_test::Sine(0.5, 440, kRate, 4000), orvane_test::Sine(0.25, 220, kRate, 4000)}, kRate,
                 SF_FORMAT_FLOAT);
    }
    // Runs the fixture plug-in over the same two paths each time, with the extra options last. A
    // test can rewrite the input between runs, but must read the output before the next one
    // replaces it. err chooses what the tool's error stream is connected to, which decides whether
    // progress is shown.
    orvane_test::ToolResult Process(std::vector<std::string> extra, EErrorStream err = EErrorStream::File) {
        std::vector<std::string> args{"process", FAKE_GAIN_PATH, in, out};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunTool(args, err);
    }

    TempDir dir;
    std::string in, out;
};

TEST_F(ToolTest, AppliesSettingsByNameInUnitsOrText) {
    // Covers both option forms, --set X and --set=X, and shows that case is ignored in names and
    // in step texts. The messages still use the plug-in's own spelling.
    const auto r = Process({"--set", "gain=-6 dB", "--set=POLARITY=Inverted", "--block", "100"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Gain = -6.0 dB"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Polarity = inverted"), std::string::npos) << r.err;

    const auto src = ReadWav(in), dst = ReadWav(out);
    ASSERT_EQ(dst.signal.size(), 2u);
    ASSERT_EQ(dst.signal[0].size(), 4000u);
    EXPECT_EQ(dst.rate, kRate);
    // -6 dB is a factor of about 0.501, and the inverted polarity makes it negative, so one
    // comparison checks both settings.
    const double k = -std::pow(10.0, -6.0 / 20.0);
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < 4000; i += 37)
            ASSERT_NEAR(dst.signal[c][i], k * src.signal[c][i], 1e-6) << c << "," << i;
    // An exact listing, so a temporary file left beside the result would fail the test too.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

TEST_F(ToolTest, PrintsInputAndOutputLevels) {
    const auto r = Process({"--set", "Gain=-6"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Peak 0.5 is -6.02 dBFS; RMS over both channels is sqrt((0.5^2/2 + 0.25^2/2) / 2), -11.07 dBFS.
    EXPECT_NE(r.out.find("input:  peak -6.02 dBFS, RMS -11.07 dBFS"), std::string::npos) << r.out;
    // Both figures lie exactly 6 dB below the input's, as a plain gain moves peak and RMS alike:
    // -6.02 becomes -12.02 and -11.07 becomes -17.07.
    EXPECT_NE(r.out.find("output: peak -12.02 dBFS, RMS -17.07 dBFS"), std::string::npos) << r.out;
}

TEST_F(ToolTest, KeepsPcmFormatsAndTurnsOthersToFloat) {
    struct Case {
        int in, out;
    };
    // 16-bit, 24-bit and double files keep their sample format. 8-bit is the one here that does
    // not, and comes out as float.
    for (const Case c : {Case{SF_FORMAT_PCM_16, SF_FORMAT_PCM_16}, Case{SF_FORMAT_PCM_24, SF_FORMAT_PCM_24},
                         Case{SF_FORMAT_DOUBLE, SF_FORMAT_DOUBLE}, Case{SF_FORMAT_PCM_U8, SF_FORMAT_FLOAT}}) {
        // Replaces the fixture's input on each pass with a mono file in the format under test.
        WriteWav(in, {orvane_test::Sine(0.5, 440, kRate, 800)}, kRate, c.in);
        const auto r = Process({});
        ASSERT_EQ(r.status, 0) << r.err;
        // libsndfile combines container and sample format in one number, so the WAV container is
        // part of what is checked.
        EXPECT_EQ(ReadWav(out).format, SF_FORMAT_WAV | c.out) << std::hex << c.in;
    }
}

TEST_F(ToolTest, StateSavedAfterOneRunRestoresTheSettingsInTheNext) {
    const std::string state = dir.File("gain.state");
    ASSERT_EQ(Process({"--set", "Gain=-12", "--state-out", state}).status, 0);
    // No --set here, so the gain of 10^(-12/20), about 0.251, can only come from the state file.
    ASSERT_EQ(Process({"--state-in", state}).status, 0);
    EXPECT_NEAR(ReadWav(out).signal[0][2], std::pow(10.0, -12.0 / 20.0) * ReadWav(in).signal[0][2], 1e-6);

    // --set applies on top of a loaded state.
    ASSERT_EQ(Process({"--state-in", state, "--set", "Gain=0"}).status, 0);
    // A gain of 0 dB has to win over the stored -12 dB, which brings back the input sample itself.
    EXPECT_NEAR(ReadWav(out).signal[0][2], ReadWav(in).signal[0][2], 1e-6);
}

// The progress line is for people watching a terminal; a log gets only the final summary.
TEST_F(ToolTest, ShowsProgressForLongFilesOnATerminalOnly) {
    // 48000 frames at 8000 Hz last six seconds, long enough for the progress line to appear.
    WriteWav(in, {std::vector<double>(6 * kRate, 0.1)}, kRate, SF_FORMAT_FLOAT);
    const auto onTerminal = Process({}, EErrorStream::Terminal);
    ASSERT_EQ(onTerminal.status, 0) << onTerminal.err;
    // The terminal turns each newline into a carriage return and a newline.
    EXPECT_NE(onTerminal.err.find("\rprocessing: 100% (6.0 of 6.0 s)\r\n"), std::string::npos) << onTerminal.err;

    // The same long file with the error stream going to a file: neither the progress text nor a
    // single carriage return may end up there.
    const auto inLog = Process({});
    ASSERT_EQ(inLog.status, 0) << inLog.err;
    EXPECT_EQ(inLog.err.find("processing:"), std::string::npos) << inLog.err;
    EXPECT_EQ(inLog.err.find('\r'), std::string::npos);

    // Four seconds is too short to show progress even on a terminal, so the limit lies somewhere
    // between four and six seconds.
    WriteWav(in, {std::vector<double>(4 * kRate, 0.1)}, kRate, SF_FORMAT_FLOAT);
    EXPECT_EQ(Process({}, EErrorStream::Terminal).err.find("processing:"), std::string::npos);
}

// Every refusal: non-zero status, a message saying why, and nothing but the input in the folder.
TEST_F(ToolTest, RefusesBadRequestsWithoutLeavingOutput) {
    const std::string mono3 = dir.File("three.wav");
    WriteWav(mono3, {std::vector<double>(10), std::vector<double>(10), std::vector<double>(10)}, kRate,
             SF_FORMAT_FLOAT);
    const std::string badState = dir.File("bad.state");
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the tool opens it.
    std::ofstream(badState) << "abc";
    const std::string notWav = dir.File("notes.wav");
    std::ofstream(notWav) << "not audio";

    struct Case {
        // The complete command line, because some cases replace the plug-in, the input or the
        // command itself, which Process keeps fixed.
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::string gain = FAKE_GAIN_PATH;
    // Status 1 marks requests that fail on a file, the plug-in or a value; status 2 marks commands
    // that are malformed. A wrong unit is refused rather than dropped: "-6 Hz" fails for Gain
    // although "-6 dB" is accepted.
    const Case cases[] = {
        {{"process", gain, dir.File("nope.wav"), out}, 1, "cannot open '" + dir.File("nope.wav") + "'"},
        {{"process", gain, notWav, out}, 1, "cannot read '" + notWav + "' as audio"},
        {{"process", gain, mono3, out}, 1, "has 3 channels; only mono and stereo"},
        {{"process", NO_ENTRY_PATH, in, out}, 1, "exports no clap_entry"},
        {{"process", dir.File("missing.clap"), in, out}, 1, "cannot open plug-in"},
        {{"process", gain, in, out, "--set", "Volume=3"}, 1, "unknown parameter 'Volume'; valid names: Gain, Polarity"},
        {{"process", gain, in, out, "--set", "Gain=loud"}, 1, "cannot read 'loud' as a value for Gain"},
        {{"process", gain, in, out, "--set", "Gain=-6 Hz"}, 1, "cannot read '-6 Hz' as a value for Gain"},
        {{"process", gain, in, out, "--set", "Gain=30"}, 1, "out of range (-24.0 dB to 24.0 dB)"},
        {{"process", gain, in, out, "--set", "Polarity=upside"}, 1, "expected one of normal, inverted"},
        {{"process", gain, in, out, "--state-in", badState}, 1, "rejected the state"},
        {{"process", gain, in, out, "--state-in", dir.File("none.state")}, 1, "cannot open"},
        {{"process", gain, in, out, "--set", "Gain"}, 2, "--set needs NAME=VALUE"},
        {{"process", gain, in, out, "--block", "0"}, 2, "--block needs a frame count"},
        {{"process", gain, in}, 2, "process takes a plug-in path"},
        {{"render", gain}, 2, "unknown command 'render'"},
    };
    for (const Case& c : cases) {
        const auto r = RunTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "expected: " << c.message << "\ngot: " << r.err;
        // The three files made above plus the fixture's input. The list stays the same for every
        // case, so out.wav appearing after any of them is a failure.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"bad.state", "in.wav", "notes.wav", "three.wav"}));
    }
}

TEST(ToolInfo, DescribesDescriptorParametersAndPorts) {
    const auto r = RunTool({"info", FAKE_GAIN_PATH});
    ASSERT_EQ(r.status, 0) << r.err;
    // The Gain default of 0.5 is the middle of -24 to 24 dB, hence its text "0.0 dB". The fixture
    // has no latency extension, and the report has to say so instead of printing zero samples.
    for (const char* line : {
             "  id:           \"org.orvane.test.gain\"\n",
             "  url:          \"\"\n",
             "  features:     \"audio-effect\"\n",
             "  extensions:   clap.audio-ports clap.audio-ports-config clap.params clap.render clap.state\n",
             "    [0] \"Gain\"\n        flags:   0x0020 (automatable)\n        range:   0 .. 1, default 0.5\n",
             "        texts:   default \"0.0 dB\", min \"-24.0 dB\", max \"24.0 dB\"\n",
             "        flags:   0x0021 (stepped, automatable)\n",
             "  [1] \"stereo\": 1 in, 1 out, main input 2 ch stereo, main output 2 ch stereo\n"
             "    input  port 0: id 0, \"In\", 2 ch stereo, flags 0x0003 (main, 64-bit), in-place pair none\n",
             "  latency:      (no clap.latency) at 48000 Hz\n",
         })
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing:\n" << line << "\nin:\n" << r.out;
}

}  // namespace
