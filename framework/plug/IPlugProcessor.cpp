/*
 * Turns the config's channel string into the processor's I/O layouts at construction.
 */
#include "framework/plug/IPlugProcessor.h"

namespace iplug {

IPlugProcessor::IPlugProcessor(const Config& config) : ioConfigs(ParseChannelIOStr(config.channelIOStr)) {}

}  // namespace iplug
