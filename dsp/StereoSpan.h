#pragma once
// The stages of a stereo span with both channels side by side in vector registers: the recursions run
// frame after frame on both channels at once, the stateless stages two frames (four samples) at a
// time. Every sample sees the same operations in the same order as in the scalar stages, so the
// results are the same bit for bit; only the grouping into registers differs.

#include "dsp/CompressorCore.h"
#include "dsp/SpanPlan.h"

namespace orvane {

// count is 1..kMaxSpan; plan holds the span's plan (SpanPlan::Plan already run).
void RunStereoSpan(CompressorCore::State& state, SpanPlan& plan, const double* const* in, double* const* out, int count,
                   FrameMeters* meters, CompressorCore::EVectorPath path);

}  // namespace orvane
