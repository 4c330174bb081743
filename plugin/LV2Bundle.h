#pragma once
// What names Orvane in LV2: its URI, the editor's URI and the port symbols. Hosts store sessions by
// these, so they never change once released; the port order is iplug::LV2PortLayout's.
#include <cstdint>

#include "framework/plug/LV2PortLayout.h"
#include "plugin/Parameters.h"

namespace lv2_bundle {

inline constexpr char kPluginUri[] = "https://halvendt.org/plugins/orvane";
inline constexpr char kUiUri[] = "https://halvendt.org/plugins/orvane#ui";
inline constexpr char kBinary[] = "Orvane.so";

inline constexpr iplug::LV2PortLayout kLayout{kNumParams};

inline constexpr const char* kAudioInputSymbols[iplug::LV2PortLayout::kAudioChannels] = {"in_l", "in_r"};
inline constexpr const char* kAudioOutputSymbols[iplug::LV2PortLayout::kAudioChannels] = {"out_l", "out_r"};
// One per parameter, in parameter order.
inline constexpr const char* kParamSymbols[kNumParams] = {
    "threshold",   "ratio", "attack", "release", "knee",   "detector_hpf",
    "stereo_link", "mix",   "output", "mode",    "active", "level_match",
};
inline constexpr char kLatencySymbol[] = "latency";
inline constexpr char kNotifySymbol[] = "notify";
// The editor's Delta button: held while pressed, no parameter and never automated.
inline constexpr char kDeltaSymbol[] = "delta";
// The editor's library beside the plug-in's.
inline constexpr char kUiBinary[] = "OrvaneUI.so";

}  // namespace lv2_bundle
