// Writes a drum-bus-like stereo test signal (kick, snare, hats and bass at 120 BPM) as a WAV file,
// the kind of material a bus compressor is made for. Deterministic: the same file every run.
#include <sndfile.h>

#include "DrumBus.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
    const std::vector<float> out = orvane_demo::DrumBus(frames, rate);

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
