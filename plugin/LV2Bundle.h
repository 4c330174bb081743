#pragma once
// What names Orvane in LV2: its URI, the editor's URI and the port symbols. Hosts store sessions by
// these, so they never change once released; the port order is iplug::LV2PortLayout's.
#include <cstdint>

#include "framework/plug/LV2PortLayout.h"
#include "plugin/Parameters.h"

namespace orvane {

inline constexpr char kLV2PluginUri[] = "https://halvendt.org/plugins/orvane";
inline constexpr char kLV2UiUri[] = "https://halvendt.org/plugins/orvane#ui";
inline constexpr char kLV2Binary[] = "Orvane.so";

inline constexpr iplug::LV2PortLayout kLV2Layout{kNumParams};

inline constexpr const char* kLV2AudioInputSymbols[iplug::LV2PortLayout::kAudioChannels] = {"in_l", "in_r"};
inline constexpr const char* kLV2AudioOutputSymbols[iplug::LV2PortLayout::kAudioChannels] = {"out_l", "out_r"};
// One per parameter, in parameter order.
inline constexpr const char* kLV2ParamSymbols[kNumParams] = {
    "threshold",   "ratio", "attack", "release", "knee",   "detector_hpf",
    "stereo_link", "mix",   "output", "mode",    "active", "level_match",
};
inline constexpr char kLV2LatencySymbol[] = "latency";
inline constexpr char kLV2NotifySymbol[] = "notify";
// The editor's Delta button: held while pressed, no parameter and never automated.
inline constexpr char kLV2DeltaSymbol[] = "delta";
// The editor's library beside the plug-in's.
inline constexpr char kLV2UiBinary[] = "OrvaneUI.so";

}  // namespace orvane
