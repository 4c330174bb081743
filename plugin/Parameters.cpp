#include "plugin/Parameters.h"

#include "framework/plug/IPluginBase.h"

void DeclareParameters(iplug::IPluginBase& plugin) {
    auto param = [&plugin](int index) { return plugin.GetParam(index); };
    param(kThreshold)->InitDouble("Threshold", -18.0, -36.0, 0.0, 0.1, "dB");
    param(kRatio)->InitDouble("Ratio", 2.0, 1.0, 6.0, 0.1, ":1");
    param(kAttack)->InitDouble("Attack", 30.0, 1.0, 100.0, 1.0, "ms");
    param(kRelease)->InitDouble("Release", 150.0, 50.0, 600.0, 1.0, "ms");
    param(kKnee)->InitDouble("Knee", 6.0, 0.0, 12.0, 0.1, "dB");
    param(kDetectorHPF)->InitDouble("Detector HPF", 80.0, 20.0, 250.0, 1.0, "Hz");
    param(kStereoLink)->InitDouble("Stereo Link", 100.0, 0.0, 100.0, 1.0, "%");
    param(kMix)->InitDouble("Mix", 100.0, 0.0, 100.0, 1.0, "%");
    param(kOutput)->InitDouble("Output", 0.0, -12.0, 12.0, 0.1, "dB");
    param(kMode)->InitEnum("Mode", 0, {"CLEAN", "GLUE"});
    param(kActive)->InitBool("Active", true, "", 0, "", "off", "on");
    param(kLevelMatch)->InitBool("Level Match", false, "", 0, "", "off", "on");
}
