// The block processor: host parameter events at their sample offsets, per-frame core targets, the
// compressor core over spans of frames, and the meter feed.
#include <algorithm>
#include <cmath>

#include "framework/plug/ScopedFlushToZero.h"
#include "plugin/Orvane.h"

namespace {

// Outputs are clamped to what a 32-bit host buffer can hold.
constexpr double kLargestFloat = 3.4028234663852886e38;
// Below this a host's rate is unusable for the signal path.
constexpr double kLowestSampleRate = 1000.0;
constexpr double kFallbackSampleRate = 48000.0;
using Core = orvane::CompressorCore;

}  // namespace

void Orvane::SetCoreTargets(const double (&values)[kNumParams], bool glide) {
    const double delta = deltaHeld.load(std::memory_order_relaxed) && !GetRenderingOffline() ? 1.0 : 0.0;
    double controls[Core::kNumControls];
    for (const ParamSpec& p : kParamSpecs) controls[p.control] = values[p.id] * p.toCore;
    controls[Core::kCtlDelta] = delta;
    for (int c = 0; c < Core::kNumControls; ++c) {
        if (glide)
            core.SetTarget(static_cast<Core::EControl>(c), controls[c]);
        else
            core.SetNow(static_cast<Core::EControl>(c), controls[c]);
    }
}

void Orvane::ProcessBlock(double** inputs, double** outputs, int nFrames) {
    iplug::ScopedFlushToZero flushToZero;
    const int n = std::min(NChannelsConnected(iplug::kOutput), 2);

    if (GetRenderingOffline()) {
        // An offline render must not depend on a button held during it.
        deltaHeld.store(false, std::memory_order_relaxed);
        core.SetNow(Core::kCtlDelta, 0.0);
    }

    double current[kNumParams];
    for (int i = 0; i < kNumParams; ++i) current[i] = GetParam(i)->Value();
    publishedParams.TryTake(blockStart.values);
    // Parameters with events in this block start where the previous block left them.
    for (int i = 0; i < kNumParams; ++i)
        if (blockStart.flags & (1u << i)) current[i] = blockStart.values[i];
    SetCoreTargets(current, true);

    // Frames past the last recorded event carry no changes; the loop need not touch their records.
    const int eventFrames = pendingEventEnd;
    const double hostRate = GetSampleRate();
    // Channels the host did not connect read silence and write nowhere.
    static constexpr double kSilence[Core::kMaxSpan] = {};
    double unused[2][Core::kMaxSpan];
    orvane::FrameMeters meters[Core::kMaxSpan];
    double lastReductionDb = 0.0;
    for (int k = 0; k < nFrames;) {
        if (k < eventFrames && paramEvents[k].flags != 0) {
            ParamEvent& event = paramEvents[k];
            for (int i = 0; i < kNumParams; ++i)
                if (event.flags & (1u << i)) current[i] = event.values[i];
            event.flags = 0;
            SetCoreTargets(current, true);
        }
        // The frames up to the next one with events share their targets and go to the core together.
        int end = std::min(nFrames, k + Core::kMaxSpan);
        for (int j = k + 1; j < std::min(end, eventFrames); ++j) {
            if (paramEvents[j].flags != 0) {
                end = j;
                break;
            }
        }
        const int count = end - k;
        const double* in[2];
        double* out[2];
        for (int c = 0; c < 2; ++c) {
            in[c] = c < n ? inputs[c] + k : kSilence;
            out[c] = c < n ? outputs[c] + k : unused[c];
        }
        core.ProcessSpan(in, out, n, count, meters);
        for (int c = 0; c < n; ++c)
            for (int f = 0; f < count; ++f) out[c][f] = std::clamp(out[c][f], -kLargestFloat, kLargestFloat);
        if (count > 0) lastReductionDb = meters[count - 1].gainReductionDb;
        if (!meterQueue.SkipClosedFrames(count, hostRate)) {
            for (int f = 0; f < count; ++f) {
                meterQueue.AddFrame(meters[f].inputPeak, std::min(meters[f].outputPeak, kLargestFloat),
                                    meters[f].gainReductionDb, hostRate);
            }
        }
        k = end;
    }

    // The host's gain meter shows a change of what is heard: none while bypassed, and none while Delta
    // plays the removed part, which is no gain applied to the input.
    if (nFrames > 0) {
        const bool heard = core.Smoothed(Core::kCtlActive) > 0.0 && core.Smoothed(Core::kCtlDelta) == 0.0;
        gainChangeDb.store(heard ? 0.0 - lastReductionDb : 0.0, std::memory_order_relaxed);
    }

    // Outputs past the two channels processed are silent, never what the host's buffer held.
    for (int c = n; c < NChannelsConnected(iplug::kOutput); ++c) std::fill_n(outputs[c], std::max(nFrames, 0), 0.0);

    // A host event past the end of this block would otherwise fire inside a later, longer block; its
    // value is already live and reaches the next block from its first frame.
    for (int k = std::max(nFrames, 0); k < pendingEventEnd; ++k) paramEvents[k].flags = 0;
    pendingEventEnd = 0;

    for (int i = 0; i < kNumParams; ++i) blockStart.values[i] = current[i];
    blockStart.flags = 0;
}

void Orvane::OnReset() {
    deltaHeld.store(false);
    double fs = GetSampleRate();
    if (!std::isfinite(fs) || !(fs > kLowestSampleRate)) fs = kFallbackSampleRate;
    core.SetSampleRate(fs);
    core.Reset();
    SetLatency(0);
    meterQueue.Restart();
    gainChangeDb.store(0.0, std::memory_order_relaxed);
    // Sized at activation; a reset may run on the audio thread and must not allocate.
    for (ParamEvent& event : paramEvents) event.flags = 0;
    pendingEventEnd = 0;
    blockStart.flags = 0;
    for (int i = 0; i < kNumParams; ++i) blockStart.values[i] = GetParam(i)->Value();
    publishedParams.lastSequence = publishedParams.sequence.load();
    // No earlier audio to be continuous with: the controls start at the settings, without a glide.
    SetCoreTargets(blockStart.values, false);
}

void Orvane::OnActivate(bool active) {
    deltaHeld.store(false);
    core.Reset();
    meterQueue.Restart();
    gainChangeDb.store(0.0, std::memory_order_relaxed);
    if (!active) return;
    // One record per frame of the largest block the host will send.
    paramEvents.resize(static_cast<std::size_t>(std::max(1, GetBlockSize())));
    OnReset();
}

void Orvane::OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) {
    if (source != iplug::kHost || paramIdx < 0 || paramIdx >= kNumParams) return;
    if (sampleOffset < 0 || sampleOffset >= static_cast<int>(paramEvents.size())) return;
    ParamEvent& event = paramEvents[static_cast<std::size_t>(sampleOffset)];
    event.flags |= static_cast<uint16_t>(1u << paramIdx);
    event.values[paramIdx] = GetParam(paramIdx)->Value();
    blockStart.flags |= static_cast<uint16_t>(1u << paramIdx);
    pendingEventEnd = std::max(pendingEventEnd, sampleOffset + 1);
}
