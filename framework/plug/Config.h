#pragma once

namespace iplug {

// What a plug-in tells the framework about itself when it is constructed.
struct Config {
    int nParams = 0;
    // Channel configurations of one input and one output bus, e.g. "1-1 2-2": inputs-outputs.
    const char* channelIOStr = "2-2";
    // The channel configuration in use until the host selects another; most hosts never do.
    int defaultIOConfig = 0;
};

}  // namespace iplug
