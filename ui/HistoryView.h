// The last four seconds of metering: input and output level (0 to -36 dBFS) and gain reduction (0 to
// 24 dB) as traces on a dark panel, placed by each record's sample position relative to the newest.
// Reads the plug-in's history, which outlives the view; takes no mouse.
#pragma once

#include "dsp/MeterHistory.h"
#include "framework/graphics/IControl.h"
#include "ui/Theme.h"

#include <vector>

namespace orvane_ui {

using iplug::igraphics::IControl;

class HistoryView : public IControl {
public:
    HistoryView(const IRECT& bounds, const orvane::MeterHistory* history);

    void Draw(IGraphics& g) override;
    bool HasStaticLayer() const override { return true; }
    /// Background, titles, grid and scale labels.
    void DrawStatic(IGraphics& g) override;
    /// The traces.
    void DrawDynamic(IGraphics& g) override;
    /// The traces' band: the plot's width, from above the 0 dBFS line to below the 24 dB line.
    IRECT GetDynamicRECT() const override { return IRECT(kPlotLeft - 3.f, 205.f, kPlotRight + 3.f, 337.f); }

    static constexpr float kPlotLeft = 125.f;
    static constexpr float kPlotRight = 936.f;
    /// y of 0 dBFS, where levels above it are drawn, marked in the warning colour.
    static constexpr float kOverY = 209.f;
    /// Where the gain-reduction scale's caption and the level scale's unit are written.
    static IRECT GainReductionCaptionRect() { return IRECT(440, 338, 620, 364); }
    static IRECT LevelUnitRect() { return IRECT(70, 181, 129, 204); }
    /// x of a record of the given sample index and rate when the newest record has newestIndex.
    static float XFor(uint64_t newestIndex, uint64_t sampleIndex, double sampleRate);
    /// y on the level scale of a linear peak level.
    static float LevelY(double peak);
    /// y on the gain-reduction scale.
    static float GainReductionY(double db);

private:
    const orvane::MeterHistory* history;
    // The traces' segments of the frame being drawn, kept to draw without allocating.
    std::vector<float> input, output, gainReduction, inputOver, outputOver;
};

}  // namespace orvane_ui
