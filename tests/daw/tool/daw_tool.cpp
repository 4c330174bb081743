// orvane-daw-tool: the parts of the DAW tests that bash does poorly. Writes the test clip, packs a
// state chunk the way Qtractor keeps it in a session and unpacks it again, reads the chunk an LV2
// host saved, and compares what a DAW played or exported against orvane-host's offline render of
// the same clip and settings. Also closes a window the way a window manager asks its client to.
#include "delta_check.h"
#include "level_compare.h"
#include "lv2_state_file.h"
#include "qt_lv2_state.h"
#include "qt_state_codec.h"
#include "render_match.h"
#include "test_clip.h"
#include "window_close.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr double kTolerance = 0.5;      // dB between the DAW's and orvane-host's levels
constexpr double kAudibleChange = 1.0;  // dB that makes two renders sound different

// Returns 2 so that a command can end with "return Usage()" and a script can tell a bad command
// line from a failed check, which exits with 1.
int Usage() {
    std::fputs(
        "usage:\n"
        "  orvane-daw-tool clip OUT.wav SECONDS\n"
        "  orvane-daw-tool silence OUT.wav SECONDS\n"
        "  orvane-daw-tool pack-state CHUNK [--lv2 PLUGIN-URI KEY]  print the chunk as a session keeps it\n"
        "  orvane-daw-tool unpack-state SESSION OUT  write the first plug-in state chunk of a session\n"
        "  orvane-daw-tool lv2-state STATE.ttl OUT   write the chunk of a state an LV2 host saved\n"
        "  orvane-daw-tool has-signal RECORDING       exit status 0 when it holds more than silence\n"
        "  orvane-daw-tool compare RECORDED REFERENCE [--differs-from OTHER]...\n"
        "  orvane-daw-tool match EXPORT REFERENCE [--max-difference X] [--same-length]\n"
        "  orvane-daw-tool delta RECORDED CLIP PROCESSED  a take with Delta held for its first seconds\n"
        "  orvane-daw-tool close-window WINDOW-ID    ask the window's client to close it\n",
        stderr);
    return 2;
}

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Without a URI, the chunk of a CLAP plug-in; with one, the config element of an LV2 plug-in's.
int PackState(const std::string& chunkPath, const std::string& lv2Uri, const std::string& lv2Key) {
    std::string chunk;
    if (!ReadFile(chunkPath, chunk)) {
        std::fprintf(stderr, "pack-state: cannot read %s\n", chunkPath.c_str());
        return 1;
    }
    const Bytes bytes(chunk.begin(), chunk.end());
    // The empty URI is what main passes for the plain form, where the chunk itself is encoded with
    // nothing around it.
    if (lv2Uri.empty()) {
        const std::string packed = EncodeSessionState(bytes);
        // The encoder reports failure as an empty string. The comma operator drops fprintf's
        // result and returns 1.
        if (packed.empty()) return std::fprintf(stderr, "pack-state: compression failed\n"), 1;
        std::printf("%s\n", packed.c_str());
        return 0;
    }
    // The LV2 form has two layers: the chunk goes into a text with the URI and key, that text is
    // encoded, and the result is wrapped for the session. UnpackState peels the layers off in the
    // opposite order.
    const std::string text = QtractorLv2StateText(lv2Uri, lv2Key, bytes);
    const std::string packed = EncodeSessionState(Bytes(text.begin(), text.end()));
    if (packed.empty()) return std::fprintf(stderr, "pack-state: compression failed\n"), 1;
    std::printf("%s\n", QtractorLv2StateConfig(packed).c_str());
    return 0;
}

// The CLAP form's chunk, or the binary value of the LV2 form's Turtle.
int UnpackState(const std::string& sessionPath, const std::string& outPath) {
    std::string session;
    if (!ReadFile(sessionPath, session)) {
        std::fprintf(stderr, "unpack-state: cannot read %s\n", sessionPath.c_str());
        return 1;
    }
    const std::string open = "<config key=\"state\">";
    const size_t begin = session.find(open);
    // A missing opening tag passes npos on to end, so one test of end covers both a missing
    // element and one that is never closed. Either way the session is then searched for the LV2
    // form.
    const size_t end = begin == std::string::npos ? begin : session.find("</config>", begin);
    const bool lv2 = end == std::string::npos;
    // The opening tag is 20 characters long: with begin at 100 and end at 150, the packed text is
    // the 30 characters from 120.
    const auto packed =
        lv2 ? QtractorLv2StatePacked(session) : session.substr(begin + open.size(), end - begin - open.size());
    if (!packed) {
        std::fprintf(stderr, "unpack-state: %s holds no plug-in state\n", sessionPath.c_str());
        return 1;
    }
    auto chunk = DecodeSessionState(*packed);
    // Only the LV2 form needs this second step, because its decoded bytes are text with the chunk
    // inside. A failure in either step leaves chunk empty, so the one check below reports both.
    if (chunk && lv2) chunk = Lv2StateChunk(std::string(chunk->begin(), chunk->end()));
    if (!chunk) {
        std::fprintf(stderr, "unpack-state: the state in %s is not a compressed %s\n", sessionPath.c_str(),
                     lv2 ? "LV2 state with a binary value" : "chunk");
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(chunk->data()), static_cast<std::streamsize>(chunk->size()));
    return out.good() ? 0 : 1;
}

// The input here is the Turtle text itself, so Lv2StateChunk reads it directly, without the
// session decoding that UnpackState does first.
int Lv2State(const std::string& statePath, const std::string& outPath) {
    std::string turtle;
    if (!ReadFile(statePath, turtle)) {
        std::fprintf(stderr, "lv2-state: cannot read %s\n", statePath.c_str());
        return 1;
    }
    const auto chunk = Lv2StateChunk(turtle);
    if (!chunk) {
        std::fprintf(stderr, "lv2-state: %s holds no binary state value\n", statePath.c_str());
        return 1;
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(chunk->data()), static_cast<std::streamsize>(chunk->size()));
    return out.good() ? 0 : 1;
}

// Expects the whole argument list, command name included: main has made sure that the two paths at
// 1 and 2 exist, so options start at 3. They may come in any order, and a repeated
// --max-difference keeps its last value.
int Match(const std::vector<std::string>& args) {
    double maxDifference = 0.0;
    bool sameLength = false;
    for (size_t i = 3; i < args.size(); ++i) {
        if (args[i] == "--same-length") {
            sameLength = true;
        } else if (args[i] == "--max-difference" && i + 1 < args.size()) {
            char* end = nullptr;
            maxDifference = std::strtod(args[++i].c_str(), &end);
            // Text left over after the number, as in "0.1x", is refused. The negated comparison
            // also refuses NaN, which a plain "< 0.0" would let through.
            if (!end || *end || !(maxDifference >= 0.0)) return Usage();
        } else {
            return Usage();
        }
    }
    return MatchRenders(args[1], args[2], maxDifference, sameLength) ? 0 : 1;
}

const char* ChannelName(size_t c) {
    return c == 0 ? "left" : c == 1 ? "right" : "other";
}

// Passes when each channel of the recording is as loud as the reference over the same beats, and
// each of the other renders is clearly louder or quieter than the reference. Levels are compared
// rather than samples, so the recording need not match the render bit for bit. Unusable input
// returns 1 at once; a level mismatch is noted and the remaining channels are still printed.
int Compare(const std::string& recordedPath, const std::string& referencePath, const std::vector<std::string>& others) {
    Recording recorded, reference;
    std::string error;
    if (!ReadRecording(recordedPath, recorded, error) || !ReadRecording(referencePath, reference, error)) {
        std::fprintf(stderr, "compare: %s\n", error.c_str());
        return 1;
    }
    // Everything below relies on this: one channel index serves both recordings, and the lag and
    // the window are counted in frames, which match in time only at equal rates.
    if (recorded.channels.size() != reference.channels.size() || recorded.sampleRate != reference.sampleRate) {
        std::fprintf(stderr, "compare: %zu channels at %d Hz recorded, %zu at %d Hz expected\n",
                     recorded.channels.size(), recorded.sampleRate, reference.channels.size(), reference.sampleRate);
        return 1;
    }
    const long lag = FindLag(recorded, reference);
    if (lag < 0) {
        std::fprintf(stderr, "compare: no signal in %s\n", recordedPath.c_str());
        return 1;
    }
    // Whole beats of the clip after the first second, when the compressor has settled.
    const auto rate = static_cast<size_t>(reference.sampleRate);
    const size_t beat = rate / 4, begin = rate;
    // The comparison keeps the unsigned subtraction from wrapping on a short reference. The last
    // beat or more is left out: 6 s at 48000 Hz gives (288000 - 48000 - 12000) / 12000 = 19 beats,
    // so the window ends at frame 276000, or 5.75 s.
    const size_t beats = reference.Frames() > begin + beat ? (reference.Frames() - begin - beat) / beat : 0;
    const size_t end = begin + beats * beat;
    // The window must hold at least four beats, one second in all, and must still fit once shifted
    // by the lag: an end of 276000 with a lag of 10000 needs 286000 recorded frames.
    if (beats < 4 || end + static_cast<size_t>(lag) > recorded.Frames()) {
        std::fprintf(stderr, "compare: the recording is too short (%zu frames, the clip starts at %ld)\n",
                     recorded.Frames(), lag);
        return 1;
    }
    std::printf("aligned: the clip starts %ld frames into the recording; levels over %.2f s\n", lag,
                static_cast<double>(end - begin) / static_cast<double>(rate));

    bool pass = true;
    for (size_t c = 0; c < reference.channels.size(); ++c) {
        // Both levels cover the same part of the clip: the window is in reference frames, and only
        // the recorded side is shifted by the lag.
        const double got = RmsDbfs(recorded.channels[c], begin, end, lag);
        const double want = RmsDbfs(reference.channels[c], begin, end);
        const bool near = std::fabs(got - want) <= kTolerance;
        pass = pass && near;
        // Not checked, only shown: how far the DAW's samples are from the offline render's.
        const double residual = RmsDbfs(ResidualOf(recorded.channels[c], reference.channels[c], lag), begin, end);
        std::printf(
            "%-5s RMS: DAW %7.2f dBFS, orvane-host %7.2f dBFS, difference %+.2f dB (sample residual %.1f dBFS)%s\n",
            ChannelName(c), got, want, got - want, residual, near ? "" : "  <- over 0.5 dB");
    }
    // Guards against a check that proves nothing: if a render with other settings were as loud as
    // the reference, a matching level would not show which settings the DAW used. These files are
    // read at the reference's own frames, without a lag, so they must start the clip at the same
    // frame.
    for (const auto& otherPath : others) {
        Recording other;
        if (!ReadRecording(otherPath, other, error) || other.channels.size() != reference.channels.size()) {
            // ReadRecording sets error only when it fails, and earlier failures have already
            // returned, so an empty error here means that the file was read but its channel count
            // differs.
            std::fprintf(stderr, "compare: %s\n", error.empty() ? "channel count differs" : error.c_str());
            return 1;
        }
        for (size_t c = 0; c < reference.channels.size(); ++c) {
            const double want = RmsDbfs(reference.channels[c], begin, end);
            const double theirs = RmsDbfs(other.channels[c], begin, end);
            const bool distinct = std::fabs(want - theirs) >= kAudibleChange;
            pass = pass && distinct;
            std::printf("%-5s RMS of %s: %7.2f dBFS, %+.2f dB from the expected%s\n", ChannelName(c), otherPath.c_str(),
                        theirs, theirs - want, distinct ? "" : "  <- indistinguishable");
        }
    }
    return pass ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "clip") {
        const double seconds = std::atof(args[2].c_str());
        // Written as a negated range so that NaN is refused too. Text without a number becomes 0
        // in atof and ends here as well.
        if (!(seconds > 0.0 && seconds < 600.0)) return Usage();
        return WriteTestClip(args[1], 48000, seconds) ? 0 : (std::fprintf(stderr, "clip: cannot write\n"), 1);
    }
    if (args.size() == 3 && args[0] == "silence") {
        const double seconds = std::atof(args[2].c_str());
        if (!(seconds > 0.0 && seconds < 600.0)) return Usage();
        return WriteSilence(args[1], 48000, seconds) ? 0 : (std::fprintf(stderr, "silence: cannot write\n"), 1);
    }
    if (args.size() == 2 && args[0] == "pack-state") return PackState(args[1], "", "");
    // The URI and key are taken by position, so --lv2 has to follow the chunk path directly.
    if (args.size() == 5 && args[0] == "pack-state" && args[2] == "--lv2") return PackState(args[1], args[3], args[4]);
    if (args.size() == 3 && args[0] == "unpack-state") return UnpackState(args[1], args[2]);
    if (args.size() == 3 && args[0] == "lv2-state") return Lv2State(args[1], args[2]);
    if (args.size() >= 3 && args[0] == "match") return Match(args);
    if (args.size() == 2 && args[0] == "has-signal") {
        Recording recording;
        std::string error;
        if (!ReadRecording(args[1], recording, error)) {
            std::fprintf(stderr, "has-signal: %s\n", error.c_str());
            return 1;
        }
        // Frame 0 is a valid answer when the sound starts at once, hence the test against zero
        // rather than for a nonzero value.
        return FindSignal(recording) >= 0 ? 0 : 1;
    }
    if (args.size() >= 3 && args[0] == "compare") {
        std::vector<std::string> others;
        // Options come in pairs of flag and path, so the index moves by two; a last flag without
        // its path prints the usage.
        for (size_t i = 3; i < args.size(); i += 2) {
            if (args[i] != "--differs-from" || i + 1 >= args.size()) return Usage();
            others.push_back(args[i + 1]);
        }
        return Compare(args[1], args[2], others);
    }
    if (args.size() == 4 && args[0] == "delta") return CheckDeltaTake(args[1], args[2], args[3]) ? 0 : 1;
    if (args.size() == 2 && args[0] == "close-window") {
        char* end = nullptr;
        // Base 0 accepts the window number in decimal or, with a 0x prefix, in hexadecimal. Zero
        // is refused below, which also catches text without digits.
        const unsigned long window = std::strtoul(args[1].c_str(), &end, 0);
        if (!window || !end || *end) return Usage();
        std::string error;
        if (RequestWindowClose(window, error)) return 0;
        std::fprintf(stderr, "close-window: %s\n", error.c_str());
        return 1;
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments, since
    // each test above checks both.
    return Usage();
}
