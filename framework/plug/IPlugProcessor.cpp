#include "framework/plug/IPlugProcessor.h"

namespace iplug {

IPlugProcessor::IPlugProcessor(const Config& config)
    : latency(config.latency), ioConfigs(ParseChannelIOStr(config.channelIOStr)) {}

}  // namespace iplug
