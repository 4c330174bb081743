#include "DrumBus.h"

#include <cmath>
#include <cstdint>

namespace orvane_demo {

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

}  // namespace

std::vector<float> DrumBus(std::size_t frames, int rate) {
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

    return out;
}

}  // namespace orvane_demo
