#pragma once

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

// Declares the twelve parameters, in index order.
void DeclareParameters(iplug::IPluginBase& plugin);
