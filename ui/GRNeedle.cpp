/*
 * Moves a gain-reduction needle with its own rise and fall times and draws it over a dial. Each
 * call of UpdateNeedle measures the time since the previous one, moves displayDb towards the
 * target and marks the control dirty when the change would show. DrawStatic paints the fixed dial;
 * DrawDynamic paints the needle and readout from displayDb and records that value in drawnDb,
 * against which later ticks judge their change.
 */
#include "ui/GRNeedle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace orvane_ui {

namespace {

const IColor kBezel(255, 9, 12, 10);
const IColor kRim(255, 100, 88, 66);
const IColor kDialFace(255, 216, 199, 159);
const IColor kInnerBorder(255, 28, 27, 22);
const IColor kInk(255, 49, 39, 28);
const IColor kNeedle(255, 165, 44, 28);
const IColor kNeedleShadow(90, 50, 35, 20);
const IColor kHubCentre(255, 125, 103, 68);
constexpr float kPivotY = GRNeedle::kPivotY;

int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Radians in single precision of the scale angle for a gain reduction.
float ScaleRadians(double db) {
    return static_cast<float>(GRNeedle::AngleFor(db) * 3.14159265358979323846 / 180.0);
}

}  // namespace

GRNeedle::GRNeedle(const IRECT& bounds, Clock timeSource)
    : IControl(bounds, iplug::igraphics::kNoParameter),
      clock(timeSource ? std::move(timeSource) : Clock(SteadyNanoseconds)) {
    // The first tick measures its interval from here, not from the clock's arbitrary zero.
    lastUpdate = clock();
    SetTooltip(kTooltip);
}

// The square root gives small reductions more of the scale: 0 dB lies at 60 degrees, 5 dB is
// already upright at 60 - 120 * 0.5 = 0, and 20 dB or more lies at -60.
double GRNeedle::AngleFor(double db) {
    return 60.0 - 120.0 * std::sqrt(std::clamp(db, 0.0, 20.0) / 20.0);
}

void GRNeedle::UpdateNeedle(double targetDb, bool newData, bool historyEmpty, uint64_t epoch, uint64_t stamp) {
    const int64_t now = clock();
    const int64_t previous = lastUpdate;
    lastUpdate = now;

    double dt;
    // With dt at 0 the follow step below multiplies by exp(0) = 1, so after a reset the needle
    // stays at 0 for this tick and can rise from the next.
    if (historyEmpty || epoch != seenEpoch || stamp != seenStamp) {
        sinceData = 0.0;
        displayDb = 0.0;
        dt = 0.0;
        seenEpoch = epoch;
        seenStamp = stamp;
    } else {
        dt = static_cast<double>(now - previous) / 1000000000.0;
        if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
    }

    if (!historyEmpty) {
        double follow;
        if (newData) {
            follow = dt;
            sinceData = 0.0;
        } else {
            // Without new data the needle follows the target only until 0.25 s have passed, and
            // the rest of the tick decays towards 0. With sinceData 0.2 and dt 0.1, it follows for
            // 0.05 s and sinks for 0.05 s.
            follow = std::min(std::max(0.25 - sinceData, 0.0), dt);
            sinceData += dt;
        }
        double target = std::isfinite(targetDb) ? targetDb : 0.0;
        target = std::clamp(target, 0.0, 120.0);
        const double tau = target > displayDb ? 0.12 : 0.3;
        // Using the elapsed time in the exponent makes the motion towards a steady target
        // independent of the tick rate; a rise covers about 63% of the gap in 0.12 s.
        displayDb = target + std::exp(-follow / tau) * (displayDb - target);
        const double rest = dt - follow;
        displayDb = std::exp(-rest / 0.3) * displayDb;
    }

    if (displayDb < 0.001) displayDb = 0.0;
    // Redrawn only when it shows something else: the readout's text, or the tip moved a visible bit.
    const double moved = std::fabs(AngleFor(displayDb) - AngleFor(drawnDb)) * (3.14159265358979 / 180.0) *
                         static_cast<double>(kNeedleLength);
    // Past 20 dB the angle stands still, so only the text test catches a change from 24.0 to 24.1.
    if (moved > kLeastVisibleMove || std::lround(displayDb * 10.0) != std::lround(drawnDb * 10.0)) SetDirty(false);
}

void GRNeedle::Draw(IGraphics& g) {
    DrawStatic(g);
    DrawDynamic(g);
}

void GRNeedle::DrawStatic(IGraphics& g) {
    const IRECT& r = rect;
    const float cx = r.MW();
    g.FillRoundRect(kBezel, r, 14.f);
    g.FillRoundRect(kRim, r.GetInset(5.f), 11.f);
    g.FillRoundRect(kDialFace, r.GetInset(9.f), 9.f);
    g.DrawRoundRect(kInnerBorder, r.GetInset(11.f), 8.f, 2.f);
    g.DrawText(ThemeText(19.f, kInk, EAlign::Center), "GAIN REDUCTION", IRECT(1008, 151, 1326, 179));
    g.DrawArc(kInk, cx, kPivotY, 111.f, -60.f, 60.f, 1.5f);

    const IText numbers = ThemeText(16.f, kInk, EAlign::Center);
    for (double u : {0.0, 1.0, 2.0, 3.0, 5.0, 10.0, 15.0, 20.0}) {
        const float th = ScaleRadians(u);
        const float s = std::sin(th), c = std::cos(th);
        g.DrawLine(kInk, cx + 103.f * s, kPivotY - 103.f * c, cx + 111.f * s, kPivotY - 111.f * c, 1.5f);
        char buf[12];
        std::snprintf(buf, sizeof buf, "%.0f", u);
        const float nx = cx + 130.f * s, ny = kPivotY - 130.f * c;
        g.DrawText(numbers, buf, IRECT(nx - 16.f, ny - 12.f, nx + 16.f, ny + 12.f));
    }
    // The unit under the scale's "0" end, beyond the needle's reach and sweep.
    g.DrawText(ThemeText(17.f, kInk, EAlign::Center), "dB", UnitRect(cx));
}

void GRNeedle::DrawDynamic(IGraphics& g) {
    const float cx = rect.MW();
    drawnDb = displayDb;

    const float th = ScaleRadians(displayDb);
    const float tipX = cx + kNeedleLength * std::sin(th), tipY = kPivotY - kNeedleLength * std::cos(th);
    g.DrawLine(kNeedleShadow, cx + 2.f, kPivotY + 2.f, tipX + 2.f, tipY + 2.f, 3.f);
    g.DrawLine(kNeedle, cx, kPivotY, tipX, tipY, 2.2f);
    g.FillCircle(kInk, cx, kPivotY, 7.f);
    g.FillCircle(kHubCentre, cx, kPivotY, 3.f);

    char readout[24];
    std::snprintf(readout, sizeof readout, "%.1f dB", displayDb);
    g.DrawText(ThemeText(20.f, kInk, EAlign::Center), readout, ReadoutRect(cx));
}

}  // namespace orvane_ui
