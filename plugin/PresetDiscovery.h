#pragma once
// The preset-discovery factory: one provider that declares the factory presets (inside the plug-in)
// and the user preset folder (files of type .orvanepreset), and describes each preset in them.
#include "framework/clap/clap.h"

extern const clap_preset_discovery_factory_t kPresetDiscoveryFactory;
