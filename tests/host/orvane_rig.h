#pragma once
// What the Orvane host-level tests share: the parameter table as a host sees it, and a rig that loads
// the built library, creates one instance on a recording host and brings it up to processing.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "hostkit/hostkit.h"

namespace orvane_test {

enum EParamId : clap_id {
    kThreshold,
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

struct ParamSpec {
    const char* name;
    double min, max, def;  // plain values, in the parameter's own units
    bool stepped;
};

inline constexpr ParamSpec kParams[kNumParams] = {
    {"Threshold", -36, 0, -18, false},   {"Ratio", 1, 6, 2, false},
    {"Attack", 1, 100, 30, false},       {"Release", 50, 600, 150, false},
    {"Knee", 0, 12, 6, false},           {"Detector HPF", 20, 250, 80, false},
    {"Stereo Link", 0, 100, 100, false}, {"Mix", 0, 100, 100, false},
    {"Output", -12, 12, 0, false},       {"Mode", 0, 1, 0, true},
    {"Active", 0, 1, 1, true},           {"Level Match", 0, 1, 0, true},
};

// The value a host sends or reads for a plain value: normalised for continuous parameters.
inline double HostValue(clap_id id, double plain) {
    const ParamSpec& p = kParams[id];
    return p.stepped ? plain : (plain - p.min) / (p.max - p.min);
}

inline hostkit::HostConfig With(void (*edit)(hostkit::HostConfig&)) {
    hostkit::HostConfig c;
    edit(c);
    return c;
}

class Rig {
public:
    explicit Rig(hostkit::HostConfig config = {}) : library(ORVANE_CLAP_PATH), host(config), inst(library, host) {
        EXPECT_TRUE(inst.Init());
    }

    // Selects mono (1) or stereo (2) ports, activates and starts processing.
    void Start(uint32_t channels = 2, double rate = 48000, uint32_t maxFrames = 512) {
        ASSERT_TRUE(inst.AudioPortsConfig()->select(inst.Clap(), channels - 1));
        ASSERT_TRUE(inst.Activate(rate, 1, maxFrames));
        ASSERT_TRUE(inst.StartProcessing());
    }

    void Set(clap_id id, double host) {
        hostkit::InputEvents events;
        events.ParamValue(id, host);
        inst.Flush(events);
    }
    double Value(clap_id id) { return inst.Value(id).value(); }

    hostkit::Library library;
    hostkit::TestHost host;
    hostkit::Instance inst;
};

// Square wave: a constant magnitude, so the compressor's gain shows in every sample.
inline std::vector<double> Square(double amplitude, uint32_t period, size_t frames, size_t phase = 0) {
    std::vector<double> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = ((i + phase) % period) < period / 2 ? amplitude : -amplitude;
    return s;
}

}  // namespace orvane_test
