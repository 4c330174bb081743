// A drum-bus-like stereo test signal (kick, snare, hats and bass at 120 BPM), the kind of material
// a bus compressor is made for. Deterministic: the same samples every run.
#pragma once

#include <cstddef>
#include <vector>

namespace orvane_demo {

// Interleaved stereo frames at the given rate.
std::vector<float> DrumBus(std::size_t frames, int rate);

}  // namespace orvane_demo
