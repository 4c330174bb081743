// The analogue gain-reduction meter: a parchment dial with a square-root scale from 0 to 20 dB, a red
// needle and a readout. The needle has display ballistics of its own, timed by its own monotonic
// clock: it rises with 0.12 s, falls with 0.3 s, and sinks to 0 once no meter data has arrived for
// 0.25 s.
#pragma once

#include "framework/graphics/IControl.h"
#include "ui/Theme.h"

#include <cstdint>
#include <functional>

namespace orvane_ui {

using iplug::igraphics::IControl;

class GRNeedle : public IControl {
public:
    static constexpr const char* kTooltip =
        "Strongest-channel compression after Stereo Link, before Mix, Output and Level Match. Display ballistics "
        "only; 20 dB needle limit.";
    /// A monotonic clock in nanoseconds; only differences between readings matter.
    using Clock = std::function<int64_t()>;

    /// The steady clock unless another is given.
    explicit GRNeedle(const IRECT& bounds, Clock timeSource = {});

    /// One idle tick: targetDb is the newest gain reduction (0 when none or inactive), newData whether
    /// the tick changed the history. An empty history or a new epoch or stamp drops the needle to 0.
    void UpdateNeedle(double targetDb, bool newData, bool historyEmpty, uint64_t epoch, uint64_t stamp);
    void Draw(IGraphics& g) override;
    bool HasStaticLayer() const override { return true; }
    /// The dial: bezel, face, title, scale with its ticks and numbers.
    void DrawStatic(IGraphics& g) override;
    /// The needle, its hub and the readout.
    void DrawDynamic(IGraphics& g) override;
    /// The needle's sweep with its shadow, the hub and the readout.
    IRECT GetDynamicRECT() const override {
        const float cx = rect.MW();
        return IRECT(cx - 106.f, kPivotY - kNeedleLength - 4.f, cx + 106.f, ReadoutRect(cx).B);
    }

    double GetDisplayDb() const { return displayDb; }
    /// Needle angle in degrees clockwise from 12 o'clock for a gain reduction in dB (0 to the right,
    /// 20 and more to the left).
    static double AngleFor(double db);

    /// Geometry of the dial, in design units, for a dial centred on x = cx.
    static constexpr float kPivotY = 324.f;
    static constexpr float kNeedleLength = 116.f;
    static IRECT ReadoutRect(float cx) { return IRECT(cx - 90.f, 334.f, cx + 90.f, 358.f); }
    static IRECT UnitRect(float cx) { return IRECT(cx + 95.f, 271.f, cx + 131.f, 295.f); }

private:
    Clock clock;
    double displayDb = 0.0;
    // The value last drawn, and the least move of the tip, in design units, worth a redraw.
    double drawnDb = 0.0;
    static constexpr double kLeastVisibleMove = 0.05;
    double sinceData = 0.0;
    uint64_t seenEpoch = 0;
    uint64_t seenStamp = 0;
    int64_t lastUpdate = 0;
};

}  // namespace orvane_ui
