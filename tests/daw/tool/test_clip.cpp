/*
 * Both writers build the whole clip in memory as interleaved stereo floats, left sample first, and
 * hand it to libsndfile in one call. They succeed only when every frame was accepted and the file
 * closed without error.
 */
#include "test_clip.h"

#include <sndfile.h>

#include <cmath>
#include <vector>

bool WriteTestClip(const std::string& path, int sampleRate, double seconds) {
    // The cast drops any fraction of a frame.
    const auto frames = static_cast<sf_count_t>(seconds * sampleRate);
    const double pi = 3.14159265358979323846;
    const double beat = 0.25;  // seconds between bursts: steady level over whole beats
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (sf_count_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double sinceBeat = std::fmod(t, beat);
        // The burst falls by a factor of e every 0.04 s, so by the next beat, 0.25 s on, it is
        // down to about 0.002.
        const double burst = std::exp(-sinceBeat / 0.04);
        // The phase restarts at zero on each beat, so a burst begins from silence. The frequency
        // factor slides from 145 towards 55 as the burst decays.
        const double kick = burst * std::sin(2.0 * pi * (55.0 + 90.0 * burst) * sinceBeat);
        const double chordLeft = 0.5 * std::sin(2.0 * pi * 220.0 * t) + 0.3 * std::sin(2.0 * pi * 331.0 * t);
        const double chordRight = 0.5 * std::sin(2.0 * pi * 277.0 * t) + 0.3 * std::sin(2.0 * pi * 415.0 * t);
        // The sides differ in level, so a swapped or duplicated channel shows in the levels.
        samples[static_cast<size_t>(i) * 2] = static_cast<float>(0.45 * kick + 0.35 * chordLeft);
        samples[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(0.25 * kick + 0.20 * chordRight);
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    // The close comes first in the condition so that it runs even after a short write.
    return sf_close(file) == 0 && written;
}

bool WriteSilence(const std::string& path, int sampleRate, double seconds) {
    const auto frames = static_cast<sf_count_t>(seconds * sampleRate);
    const std::vector<float> samples(static_cast<size_t>(frames) * 2, 0.0f);
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}
