#pragma once
// Every parameter of Orvane, one row each: how hosts see and store it, how it reaches the compressor
// core and how the editor labels it. Everything else about parameters is derived from these rows.

#include "dsp/CompressorCore.h"

namespace iplug {
class IPluginBase;
}

// Parameter indices: also the CLAP parameter ids, the order of the state chunk and the bits of
// ParamEvent flags.
enum EParams {
    kThreshold = 0,
    kRatio,
    kAttack,
    kRelease,
    kKnee,
    kDetectorHPF,
    kStereoLink,
    kMix,
    kOutput,
    kMode,
    kActive,
    kLevelMatch,
    kNumParams
};

enum class EParamKind { Continuous, Choice, Switch };

struct ParamSpec {
    EParams id;
    const char* name;  // what hosts and preset files call it
    EParamKind kind;
    // A continuous parameter's range and step (the step also decides the digits shown) and unit.
    double min, max, step;
    const char* unit;
    double defaultValue;  // in the parameter's own units
    // A choice's value names, a switch's off and on texts.
    const char* texts[2];
    // The core control it sets, as value x toCore.
    orvane::CompressorCore::EControl control;
    double toCore;
    // The editor's caption and what the pointer resting on the control shows (null: the control's
    // own help); a choice has one of each per value.
    const char* captions[2];
    const char* tooltips[2];
};

namespace param_specs {
using Core = orvane::CompressorCore;
// Stereo Link and Mix are shown in percent; the core takes fractions.
inline constexpr double kPercent = 0.01;
inline constexpr auto kContinuous = EParamKind::Continuous, kChoice = EParamKind::Choice, kSwitch = EParamKind::Switch;
}  // namespace param_specs

// clang-format off
inline constexpr ParamSpec kParamSpecs[kNumParams] = {
    // id, name, kind, min, max, step, unit, default, texts, core control, to core, captions, tooltips
    {kThreshold, "Threshold", param_specs::kContinuous, -36.0, 0.0, 0.1, "dB", -18.0, {},
     param_specs::Core::kCtlThreshold, 1.0, {"THRESHOLD"}, {}},
    {kRatio, "Ratio", param_specs::kContinuous, 1.0, 6.0, 0.1, ":1", 2.0, {},
     param_specs::Core::kCtlRatio, 1.0, {"RATIO"}, {}},
    {kAttack, "Attack", param_specs::kContinuous, 1.0, 100.0, 1.0, "ms", 30.0, {},
     param_specs::Core::kCtlAttack, 1.0, {"ATTACK"}, {}},
    {kRelease, "Release", param_specs::kContinuous, 50.0, 600.0, 1.0, "ms", 150.0, {},
     param_specs::Core::kCtlRelease, 1.0, {"RELEASE"}, {}},
    {kKnee, "Knee", param_specs::kContinuous, 0.0, 12.0, 0.1, "dB", 6.0, {},
     param_specs::Core::kCtlKnee, 1.0, {"KNEE"}, {}},
    {kDetectorHPF, "Detector HPF", param_specs::kContinuous, 20.0, 250.0, 1.0, "Hz", 80.0, {},
     param_specs::Core::kCtlDetectorHpf, 1.0, {"DETECTOR HPF"}, {}},
    {kStereoLink, "Stereo Link", param_specs::kContinuous, 0.0, 100.0, 1.0, "%", 100.0, {},
     param_specs::Core::kCtlStereoLink, param_specs::kPercent, {"STEREO LINK"}, {}},
    {kMix, "Mix", param_specs::kContinuous, 0.0, 100.0, 1.0, "%", 100.0, {},
     param_specs::Core::kCtlMix, param_specs::kPercent, {"MIX"}, {}},
    {kOutput, "Output", param_specs::kContinuous, -12.0, 12.0, 0.1, "dB", 0.0, {},
     param_specs::Core::kCtlOutput, 1.0, {"OUTPUT"}, {}},
    {kMode, "Mode", param_specs::kChoice, 0.0, 1.0, 1.0, "", 0.0, {"CLEAN", "GLUE"},
     param_specs::Core::kCtlMode, 1.0, {"CLEAN", "GLUE"},
     {"CLEAN: peak detection with one attack/release follower. Precise and transparent.",
      "GLUE: RMS detection with a program-dependent release. Smooth, cohesive bus compression."}},
    {kActive, "Active", param_specs::kSwitch, 0.0, 1.0, 1.0, "", 1.0, {"off", "on"},
     param_specs::Core::kCtlActive, 1.0, {"ACTIVE"},
     {"Switches the compressor in or out with a click-free crossfade. Off passes the signal unchanged."}},
    {kLevelMatch, "Level Match", param_specs::kSwitch, 0.0, 1.0, 1.0, "", 0.0, {"off", "on"},
     param_specs::Core::kCtlLevelMatch, 1.0, {"LEVEL MATCH"},
     {"Makes up the level the compression takes away, to compare at equal loudness."}},
};
// clang-format on

// The rows are in index order, each sets a control of its own (Delta is the editor's button, no
// parameter), and a reset core starts at the parameters' defaults, so that nothing glides when
// processing begins.
constexpr bool ParamSpecsConsistent() {
    for (int i = 0; i < kNumParams; ++i) {
        const ParamSpec& p = kParamSpecs[i];
        if (p.id != i || p.control == orvane::CompressorCore::kCtlDelta ||
            p.defaultValue * p.toCore != orvane::CompressorCore::kDefaults[p.control])
            return false;
        for (int j = 0; j < i; ++j)
            if (kParamSpecs[j].control == p.control) return false;
    }
    return true;
}
static_assert(ParamSpecsConsistent() && kNumParams + 1 == orvane::CompressorCore::kNumControls);

// Declares every parameter from its row.
void DeclareParameters(iplug::IPluginBase& plugin);
