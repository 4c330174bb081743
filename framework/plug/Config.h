#pragma once

namespace iplug {

// What a plug-in tells the framework about itself when it is constructed.
struct Config {
    int nParams = 0;
    const char* channelIOStr = "2-2";
    // The channel configuration in use until the host selects another; most hosts never do.
    int defaultIOConfig = 0;
    const char* pluginName = "";
    const char* productName = "";
    const char* mfrName = "";
    int vendorVersion = 0;
    int latency = 0;
    bool plugDoesMidiIn = false;
    bool plugDoesMidiOut = false;
    bool plugDoesMPE = false;
    bool plugIsInstrument = false;
    bool plugHasUI = false;
    bool plugHostResize = false;
    int plugWidth = 0;
    int plugHeight = 0;
    int plugMinWidth = 0;
    int plugMaxWidth = 0;
    int plugMinHeight = 0;
    int plugMaxHeight = 0;
};

}  // namespace iplug
