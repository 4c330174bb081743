#pragma once
#include <string>
#include <vector>

namespace iplug {

// One channel configuration, e.g. "2-2": the channel counts of the buses on each side.
struct IOConfig {
    std::string name;
    std::vector<int> inputBuses;
    std::vector<int> outputBuses;

    int NChannels(bool input) const {
        int total = 0;
        for (int channels : input ? inputBuses : outputBuses) total += channels;
        return total;
    }
};

// Parses "1-1 2-2": configurations separated by spaces, sides by "-", buses within a side by ".".
std::vector<IOConfig> ParseChannelIOStr(const char* text);

}  // namespace iplug
