/*
 * Holds the factory presets as a constant table and gives it out whole or one row by name. Nothing
 * is copied: the span and the row pointer refer to the table itself, so callers must not free
 * them, and they stay valid while the library is loaded. A row's values are matched to parameters
 * by position alone, so a change in parameter order must be repeated in each row.
 */
#include "plugin/FactoryPresets.h"

#include <cstring>

namespace {

// Names for the last three columns, stored as doubles like the other values: a row ending in
// kGlue, kOn, kOff holds 1, 1, 0.
constexpr double kClean = 0, kGlue = 1, kOn = 1, kOff = 0;

// Threshold dB, Ratio, Attack ms, Release ms, Knee dB, Detector HPF Hz, Stereo Link %, Mix %, Output dB,
// Mode, Active, Level Match.
constexpr FactoryPreset kPresets[] = {
    {"Mix Bus Glue",
     "GLUE at 2:1 for one or two dB on a whole mix: the attack lets transients pass, the release follows the music",
     {-20, 2.0, 30, 200, 6, 90, 100, 100, 1.0, kGlue, kOn, kOff}},
    {"Drum Bus Squash",
     "CLEAN at 6:1 with a fast attack flattens the hits; mixed in at 45 % under the dry drums",
     {-28, 6.0, 3, 80, 3, 60, 100, 45, 2.0, kClean, kOn, kOff}},
    {"Mastering Touch",
     "GLUE at 1.5:1 with the widest knee, slow to act; level match keeps the comparison fair",
     {-14, 1.5, 50, 300, 12, 120, 100, 100, 0.0, kGlue, kOn, kOn}},
    {"Clean Peak Catcher",
     "CLEAN at 6:1 with a 1 ms attack on the loudest peaks only, leaving the rest untouched",
     {-8, 6.0, 1, 60, 1, 20, 100, 100, 0.0, kClean, kOn, kOff}},
    {"Acoustic Glue",
     "Slow GLUE at 1.8:1 for acoustic ensembles: holds the group together and keeps its dynamics",
     {-22, 1.8, 60, 450, 9, 100, 80, 100, 1.0, kGlue, kOn, kOff}},
    {"Vocal Bus Smooth",
     "GLUE at 3:1 that evens out a vocal group; the detector filter at 150 Hz keeps plosives from pumping it",
     {-24, 3.0, 10, 150, 6, 150, 100, 100, 2.0, kGlue, kOn, kOff}},
    {"Low End Control",
     "CLEAN at 3:1 with the detector hearing the lows in full, to hold kick and bass steady",
     {-18, 3.0, 15, 120, 6, 20, 100, 100, 1.0, kClean, kOn, kOff}},
    {"Wide Stereo Bus",
     "GLUE at 2.5:1 with a loose stereo link, so that each side breathes on its own",
     {-20, 2.5, 25, 250, 6, 80, 40, 100, 1.0, kGlue, kOn, kOff}},
    {"Gentle Leveler",
     "GLUE at 1.3:1, slowest attack and release and widest knee: rides the level like a hand on a fader",
     {-30, 1.3, 80, 600, 12, 60, 100, 100, 0.0, kGlue, kOn, kOn}},
    {"Transient Keeper",
     "CLEAN at 3:1 with a 40 ms attack and a quick release: the body is held, the attacks stand out",
     {-20, 3.0, 40, 90, 4, 80, 100, 100, 1.5, kClean, kOn, kOff}},
};

}  // namespace

// The span takes its length from the array, so an added row needs no count changed.
std::span<const FactoryPreset> FactoryPresets() {
    return kPresets;
}

const FactoryPreset* FindFactoryPreset(const char* name) {
    if (!name) return nullptr;
    // Iterates by reference, so the returned address is the table's row and not a local copy. The
    // match is exact, including case: "Drum Bus Squash" is found, "drum bus squash" gives null.
    for (const FactoryPreset& preset : kPresets)
        if (std::strcmp(preset.name, name) == 0) return &preset;
    return nullptr;
}
