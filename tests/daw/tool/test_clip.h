#pragma once
#include <string>

// Writes the stereo clip the DAW test plays: drum-like bursts over a sustained chord, different on
// each side, loud enough that the compressor works on every beat. Returns false on a write error.
bool WriteTestClip(const std::string& path, int sampleRate, double seconds);

// Stereo silence of the same format.
bool WriteSilence(const std::string& path, int sampleRate, double seconds);
