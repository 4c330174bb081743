/*
 * Reads both recordings, rejects pairs whose channel count or sample rate differ, finds the lag
 * between them and then measures each channel over the frames they share. Problems that rule out a
 * comparison go to stderr and return at once. Differences in length or samples go to stdout and
 * only clear the result, so the report still covers every channel.
 */
#include "render_match.h"

#include "level_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

bool MatchRenders(const std::string& exportPath, const std::string& referencePath, double maxDifference,
                  bool sameLength) {
    Recording exported, reference;
    std::string error;
    if (!ReadRecording(exportPath, exported, error) || !ReadRecording(referencePath, reference, error)) {
        std::fprintf(stderr, "match: %s\n", error.c_str());
        return false;
    }
    if (exported.channels.size() != reference.channels.size() || exported.sampleRate != reference.sampleRate) {
        std::fprintf(stderr, "match: %zu channels at %d Hz exported, %zu at %d Hz expected\n", exported.channels.size(),
                     exported.sampleRate, reference.channels.size(), reference.sampleRate);
        return false;
    }
    // A negative lag means no alignment was found; past this check it can serve as an unsigned
    // offset.
    const long lag = FindLag(exported, reference);
    if (lag < 0) {
        std::fprintf(stderr, "match: no signal in %s\n", exportPath.c_str());
        return false;
    }
    bool pass = true;
    if (sameLength && exported.Frames() != reference.Frames()) {
        std::printf("frames: %zu exported, %zu expected  <- differ\n", exported.Frames(), reference.Frames());
        pass = false;
    }
    // The frames both hold once aligned.
    const size_t frames = std::min(reference.Frames(), exported.Frames() - std::min<size_t>(exported.Frames(), lag));
    std::printf("aligned: the reference starts %ld frames into the export; compared over %zu frames\n", lag, frames);
    for (size_t c = 0; c < reference.channels.size(); ++c) {
        const auto& got = exported.channels[c];
        const auto& want = reference.channels[c];
        double largest = 0.0;
        size_t at = 0;
        for (size_t i = 0; i < frames; ++i) {
            // Only the export is shifted, so the frame reported below counts from the start of the
            // reference.
            const double d = std::fabs(static_cast<double>(got[i + static_cast<size_t>(lag)]) - want[i]);
            if (d > largest) largest = d, at = i;
        }
        // The limit is inclusive, so a maxDifference of 0 still accepts identical samples.
        const bool near = largest <= maxDifference;
        pass = pass && near;
        const double level = RmsDbfs(got, 0, frames, lag), expected = RmsDbfs(want, 0, frames);
        const double residual = RmsDbfs(ResidualOf(got, want, lag), 0, frames);
        std::printf(
            "channel %zu: RMS %.4f dBFS against %.4f (%+.6f dB); largest difference %.3g at frame %zu, "
            "residual %.1f dBFS%s\n",
            c + 1, level, expected, level - expected, largest, at, residual,
            near ? "" : "  <- over the allowed difference");
    }
    return pass;
}
