#pragma once
#include <string>
#include <vector>

// A stereo or mono recording, de-interleaved, at its file's rate.
struct Recording {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;
    size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

bool ReadRecording(const std::string& path, Recording& out, std::string& error);

// The first frame with more than silence in any channel, or -1.
long FindSignal(const Recording& recording);

// Frames by which `recorded` runs behind `reference`: the first non-silent frame of each, refined
// to the lag with the least difference nearby. Negative when no signal is found.
long FindLag(const Recording& recorded, const Recording& reference);

// RMS in dBFS of frames [begin, end) of a channel, read `lag` frames later in the recording.
double RmsDbfs(const std::vector<float>& channel, size_t begin, size_t end, long lag = 0);

// recorded[i + lag] - reference[i] for each frame of the reference.
std::vector<float> ResidualOf(const std::vector<float>& recorded, const std::vector<float>& reference, long lag);
