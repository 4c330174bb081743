#include "framework/plug/IPlugProcessor.h"

#include <algorithm>

namespace iplug {

IPlugProcessor::IPlugProcessor(const Config& config)
    : latency(config.latency), ioConfigs(ParseChannelIOStr(config.channelIOStr)) {}

void IPlugProcessor::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    const int channels = std::min(inputsConnected, outputsConnected);
    for (int c = 0; c < channels; ++c)
        if (inputs[c] != outputs[c]) std::copy(inputs[c], inputs[c] + std::max(nFrames, 0), outputs[c]);
}

}  // namespace iplug
