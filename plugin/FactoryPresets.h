#pragma once
// The presets that come with the plug-in: one row of parameter values each, in parameter order.
#include <span>

#include "plugin/Parameters.h"

struct FactoryPreset {
    const char* name;
    const char* description;
    double values[kNumParams];  // plain values, in the parameters' own units
};

std::span<const FactoryPreset> FactoryPresets();
// The factory preset of this name, or null.
const FactoryPreset* FindFactoryPreset(const char* name);
