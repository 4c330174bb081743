// Writes a drum-bus-like stereo test signal (kick, snare, hats and bass at 120 BPM) as a WAV file,
// the kind of material a bus compressor is made for. Deterministic: the same file every run.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Noise {
    uint32_t state = 0x1234567u;
    double Next() {  // xorshift32, uniform in [-1, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

int Usage() {
    std::fprintf(stderr, "usage: orvane-demo-signal OUT.wav [--seconds N] [--rate HZ]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string path = argv[1];
    double seconds = 8.0;
    int rate = 48000;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (arg == "--rate" && i + 1 < argc) rate = std::atoi(argv[++i]);
        else return Usage();
    }
    if (!(seconds > 0.0 && seconds <= 600.0) || rate < 8000 || rate > 384000) {
        std::fprintf(stderr, "orvane-demo-signal: seconds must be in (0, 600] and the rate in 8000..384000\n");
        return 2;
    }

    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> out(frames * 2);
    Noise noise;
    const double beat = 0.5;  // 120 BPM
    const double bassNotes[] = {41.2, 41.2, 49.0, 36.7};
    double hatState = 0.0, snareState = 0.0, bassPhase = 0.0, bassLowpass = 0.0;

    for (std::size_t n = 0; n < frames; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double inBeat = std::fmod(t, beat);
        const int beatIndex = static_cast<int>(t / beat);
        const double inEighth = std::fmod(t, beat / 2);

        // Kick on every beat: a falling sine with a click.
        // Its frequency falls from 135 Hz to 45 Hz; the phase is that frequency's integral.
        const double kick = std::sin(2 * kPi * (45.0 * inBeat + 90.0 * (1 - std::exp(-inBeat * 30.0)) / 30.0)) *
                            std::exp(-inBeat * 7.0);

        // Snare on beats 2 and 4: a tone and a bright noise burst.
        double snare = 0.0;
        const double white = noise.Next();
        if (beatIndex % 2 == 1) {
            snareState += 0.6 * (white - snareState);
            snare = (0.5 * std::sin(2 * kPi * 185.0 * inBeat) * std::exp(-inBeat * 25.0) +
                     0.8 * (white - snareState) * std::exp(-inBeat * 14.0));
        }

        // Closed hats on eighths: high-passed noise, very short.
        hatState += 0.3 * (white - hatState);
        const double hat = (white - hatState) * std::exp(-inEighth * 60.0) * 0.35;

        // Bass: a filtered saw following a four-bar line, ducking under the kick a little.
        const double freq = bassNotes[(beatIndex / 4) % 4];
        bassPhase += freq / rate;
        bassPhase -= std::floor(bassPhase);
        bassLowpass += 0.05 * ((2.0 * bassPhase - 1.0) - bassLowpass);
        const double bass = 0.45 * bassLowpass;

        const double center = 0.55 * kick + 0.45 * snare + bass;
        out[2 * n] = static_cast<float>(0.6 * (center + 0.8 * hat));
        out[2 * n + 1] = static_cast<float>(0.6 * (center + 1.2 * hat));
    }

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "orvane-demo-signal: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(file, out.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames)) {
        std::fprintf(stderr, "orvane-demo-signal: short write to %s\n", path.c_str());
        return 1;
    }
    return 0;
}
