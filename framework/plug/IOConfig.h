#pragma once
#include <string>
#include <vector>

namespace iplug {

// One channel configuration, e.g. "2-2": the channel counts of the one input and the one output bus
// (0: no bus on that side).
struct IOConfig {
    std::string name;
    int inputChannels = 0;
    int outputChannels = 0;

    int NChannels(bool input) const { return input ? inputChannels : outputChannels; }
};

// Parses "1-1 2-2": configurations separated by spaces, input and output channels by "-".
std::vector<IOConfig> ParseChannelIOStr(const char* text);

}  // namespace iplug
