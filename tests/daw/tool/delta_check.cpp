#include "delta_check.h"

#include "level_compare.h"

#include <cmath>
#include <cstdio>

namespace {
// Whole beats of the clip (a beat is 0.25 s): after the compressor has settled and well before
// the release, and well after the release until just before the clip ends.
constexpr double kHeldBegin = 0.75, kHeldEnd = 2.25;
constexpr double kReleasedBegin = 4.25, kReleasedEnd = 5.75;
constexpr double kHeldTolerance = 1.0;      // dB: the delta signal is quiet and varies more
constexpr double kReleasedTolerance = 0.5;  // dB, as for the plain takes
constexpr double kMinimumApart = 2.0;       // dB between the removed part and the processed sound
}  // namespace

bool CheckDeltaTake(const std::string& recordedPath, const std::string& clipPath, const std::string& processedPath) {
    Recording recorded, clip, processed;
    std::string error;
    if (!ReadRecording(recordedPath, recorded, error) || !ReadRecording(clipPath, clip, error) ||
        !ReadRecording(processedPath, processed, error)) {
        std::fprintf(stderr, "delta: %s\n", error.c_str());
        return false;
    }
    if (clip.channels.size() != processed.channels.size() || recorded.channels.size() != clip.channels.size() ||
        clip.Frames() != processed.Frames()) {
        std::fprintf(stderr, "delta: the recording, the clip and the render differ in shape\n");
        return false;
    }
    Recording removed = clip;
    for (size_t c = 0; c < removed.channels.size(); ++c)
        for (size_t i = 0; i < removed.Frames(); ++i) removed.channels[c][i] -= processed.channels[c][i];
    // The take starts with Delta held: it lines up with the removed part.
    const long lag = FindLag(recorded, removed);
    const auto rate = static_cast<double>(clip.sampleRate);
    const auto at = [rate](double seconds) { return static_cast<size_t>(std::lround(seconds * rate)); };
    if (lag < 0 || at(kReleasedEnd) > clip.Frames() ||
        at(kReleasedEnd) + static_cast<size_t>(lag) > recorded.Frames()) {
        std::fprintf(stderr, "delta: %s holds no complete take\n", recordedPath.c_str());
        return false;
    }
    std::printf("delta: the clip starts %ld frames into the recording\n", lag);
    bool pass = true;
    for (size_t c = 0; c < clip.channels.size(); ++c) {
        const char* side = c == 0 ? "left" : "right";
        const double heldGot = RmsDbfs(recorded.channels[c], at(kHeldBegin), at(kHeldEnd), lag);
        const double heldWant = RmsDbfs(removed.channels[c], at(kHeldBegin), at(kHeldEnd));
        const double heldProcessed = RmsDbfs(processed.channels[c], at(kHeldBegin), at(kHeldEnd));
        const double releasedGot = RmsDbfs(recorded.channels[c], at(kReleasedBegin), at(kReleasedEnd), lag);
        const double releasedWant = RmsDbfs(processed.channels[c], at(kReleasedBegin), at(kReleasedEnd));
        const bool heldOk =
            std::fabs(heldGot - heldWant) <= kHeldTolerance && std::fabs(heldProcessed - heldGot) >= kMinimumApart;
        const bool releasedOk = std::fabs(releasedGot - releasedWant) <= kReleasedTolerance;
        std::printf(
            "%-5s held %.2f-%.2f s: %7.2f dBFS, removed part %7.2f dBFS, processed %7.2f dBFS (%.2f dB below it)%s\n",
            side, kHeldBegin, kHeldEnd, heldGot, heldWant, heldProcessed, heldProcessed - heldGot,
            heldOk ? "" : "  <- not the removed part");
        std::printf("%-5s released %.2f-%.2f s: %7.2f dBFS, processed %7.2f dBFS (difference %+.2f dB)%s\n", side,
                    kReleasedBegin, kReleasedEnd, releasedGot, releasedWant, releasedGot - releasedWant,
                    releasedOk ? "" : "  <- not the processed sound");
        pass = pass && heldOk && releasedOk;
    }
    return pass;
}
