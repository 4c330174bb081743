#pragma once
// The per-sample compressor core: control smoothing, detector, static curve,
// envelopes, stereo link and gain, level match and output stage, one sample
// frame of one or two channels at a time. 64-bit floating point throughout.
//
// The coefficients are functions of the smoothed controls and the sample rate
// (Coefficients.h); they are recomputed only when the bits of their inputs
// change, and a span whose controls rest is planned once. Per stereo frame the
// signal itself costs log10 5 times (two levels per channel; the level-match
// target while its gate is open) and pow up to 3 times (one gain per channel
// that reduces; the level-match gain while it differs from 0 dB).

#include "dsp/CoefficientCache.h"

namespace orvane {

// Per-channel state; all zero after a reset.
struct ChannelState {
    double hpfLowpass;   // detector high-pass: state of its one-pole low-pass
    double meanSquare;   // RMS detector: running mean of the squared detector signal
    double peakHold;     // peak detector
    double envClean;     // CLEAN follower of the peak reduction (dB)
    double envGlue;      // GLUE follower of the RMS reduction (dB)
    double envGlueSlow;  // GLUE slow follower of the RMS reduction (dB)
};

// Levels of one frame.
struct FrameMeters {
    double inputPeak;        // largest absolute sanitised input sample
    double outputPeak;       // largest absolute output sample
    double gainReductionDb;  // strongest linked reduction, dB, never negative
};

class CompressorCore {
public:
    // Control slots of target and smoothed.
    enum Control : int {
        kCtlThreshold = 0,  // dB
        kCtlRatio,          // ratio
        kCtlAttack,         // ms
        kCtlRelease,        // ms
        kCtlKnee,           // dB
        kCtlDetectorHpf,    // Hz
        kCtlStereoLink,     // 0..1
        kCtlMix,            // 0..1
        kCtlOutput,         // dB
        kCtlMode,           // 0 = CLEAN .. 1 = GLUE
        kCtlActive,         // 0..1, linear ramp
        kCtlLevelMatch,     // 0..1
        kCtlDelta,          // 0..1, linear ramp
        kNumControls        // 13
    };

    static constexpr double kDefaults[kNumControls] = {-18, 2, 30, 150, 6, 80, 1, 1, 0, 0, 1, 0, 0};

    ChannelState channels[2];
    double target[kNumControls];
    double smoothed[kNumControls];
    double sampleRate = 48000;
    double smoothingCoeff = 0.001;
    double rampStep = 0.004;
    double dryPower;
    double wetPower;
    double gatePower;
    double matchDb;
    // Derived from the fields above, never state of its own: whatever it holds, the output is the same.
    CoefficientCache coefficients;

    // The instruction set stereo spans run with; every path gives the same bits. The constructor
    // picks the widest one the processor supports.
    enum class VectorPath { kBaseline, kAvx2 };
    static bool Supports(VectorPath path);
    VectorPath vectorPath;

    // Starts in the reset state with the default controls.
    CompressorCore();

    // Clears the channel and level-match state and returns targets and smoothed
    // controls to the defaults. sampleRate, smoothingCoeff and rampStep stay.
    void Reset();

    // The longest span ProcessSpan takes at once.
    static constexpr int kMaxSpan = 64;

    // Processes count (0..kMaxSpan) consecutive frames whose targets do not change: in[c] and out[c]
    // point at channel c's first frame (one pointer per processed channel; the count is clamped to 1..2
    // like ProcessFrame's), meters receives each frame's levels. The same, bit for bit, as calling
    // ProcessFrame once per frame; an input frame is read before the same output frame is written.
    void ProcessSpan(const double* const* in, double* const* out, int numChannels, int count, FrameMeters* meters);

    // Processes one sample frame. in and out each hold two doubles; the channel
    // count is clamped to 1..2 (out[1] is untouched with one channel).
    FrameMeters ProcessFrame(const double* in, double* out, int numChannels);
};

}  // namespace orvane
