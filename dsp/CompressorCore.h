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
    enum EControl : int {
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

    // Controls glide to new targets with a 20 ms time constant: fast enough to follow automation, slow
    // enough not to click.
    static constexpr double kSmoothingSeconds = 0.02;
    // Active and Delta cross-fade linearly over 5 ms, the shortest fade that does not click.
    static constexpr double kRampSeconds = 0.005;

    // Everything the output depends on besides the input. It is exported and imported as one value so
    // that a plain frame-by-frame transcription of the core can run on the same state and be compared
    // with it bit for bit, field by field; the processing interface itself never needs it.
    struct State {
        ChannelState channels[2];
        double target[kNumControls];
        double smoothed[kNumControls];
        double sampleRate;
        double smoothingCoeff;  // per-frame step of the exponential smoothing
        double rampStep;        // per-frame step of the linear ramps
        double dryPower;
        double wetPower;
        double gatePower;
        double matchDb;
    };

    // The instruction set stereo spans run with; every path gives the same bits. The constructor
    // picks the widest one the processor supports.
    enum class EVectorPath { Baseline, Avx2 };
    static bool Supports(EVectorPath path);
    // Selects a path the processor supports (Supports(path)); other paths are ignored.
    void UseVectorPath(EVectorPath path);

    // Starts in the reset state with the default controls, at 48 kHz with a smoothing step of 0.001
    // and a ramp step of 0.004 per frame until SetSampleRate.
    CompressorCore();

    // Sets the sample rate and the smoothing and ramp steps of kSmoothingSeconds and kRampSeconds at
    // that rate; the rest of the state stays.
    void SetSampleRate(double sampleRate);

    // Clears the channel and level-match state and returns targets and smoothed
    // controls to the defaults. The sample rate and the smoothing and ramp steps stay.
    void Reset();

    // The value a control glides to from the next frame on (ControlSmoothing.h says how values that
    // are not finite are treated).
    void SetTarget(EControl control, double value) { state.target[control] = value; }
    // Sets target and smoothed value at once: the control jumps without a glide.
    void SetNow(EControl control, double value) { state.target[control] = state.smoothed[control] = value; }
    double Target(EControl control) const { return state.target[control]; }
    double Smoothed(EControl control) const { return state.smoothed[control]; }
    double SampleRate() const { return state.sampleRate; }

    const State& Export() const { return state; }
    void Import(const State& s) { state = s; }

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

private:
    State state;
    // Derived from the state, never state of its own: whatever it holds, the output is the same
    // (which is why Import need not touch it).
    CoefficientCache coefficients;
    EVectorPath vectorPath;
};

}  // namespace orvane
