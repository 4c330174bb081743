#include "plugin/Parameters.h"

#include "dsp/CompressorCore.h"
#include "framework/plug/IPluginBase.h"

namespace {

using Core = orvane::CompressorCore;

// Parameters start where a reset compressor core starts, so that nothing glides when processing begins.
constexpr double Default(Core::Control control) {
    return Core::kDefaults[control];
}

// Stereo Link and Mix are shown in percent; the core takes fractions.
constexpr double kPercent = 100.0;

}  // namespace

void DeclareParameters(iplug::IPluginBase& plugin) {
    auto param = [&plugin](int index) { return plugin.GetParam(index); };
    param(kThreshold)->InitDouble("Threshold", Default(Core::kCtlThreshold), -36.0, 0.0, 0.1, "dB");
    param(kRatio)->InitDouble("Ratio", Default(Core::kCtlRatio), 1.0, 6.0, 0.1, ":1");
    param(kAttack)->InitDouble("Attack", Default(Core::kCtlAttack), 1.0, 100.0, 1.0, "ms");
    param(kRelease)->InitDouble("Release", Default(Core::kCtlRelease), 50.0, 600.0, 1.0, "ms");
    param(kKnee)->InitDouble("Knee", Default(Core::kCtlKnee), 0.0, 12.0, 0.1, "dB");
    param(kDetectorHPF)->InitDouble("Detector HPF", Default(Core::kCtlDetectorHpf), 20.0, 250.0, 1.0, "Hz");
    param(kStereoLink)->InitDouble("Stereo Link", Default(Core::kCtlStereoLink) * kPercent, 0.0, 100.0, 1.0, "%");
    param(kMix)->InitDouble("Mix", Default(Core::kCtlMix) * kPercent, 0.0, 100.0, 1.0, "%");
    param(kOutput)->InitDouble("Output", Default(Core::kCtlOutput), -12.0, 12.0, 0.1, "dB");
    param(kMode)->InitEnum("Mode", static_cast<int>(Default(Core::kCtlMode)), {"CLEAN", "GLUE"});
    param(kActive)->InitBool("Active", Default(Core::kCtlActive) != 0.0, "", 0, "", "off", "on");
    param(kLevelMatch)->InitBool("Level Match", Default(Core::kCtlLevelMatch) != 0.0, "", 0, "", "off", "on");
}
