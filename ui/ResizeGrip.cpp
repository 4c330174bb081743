/*
 * Gives the corner resizer its size, tooltip and look; dragging is left to the base class.
 */
#include "ui/ResizeGrip.h"

namespace orvane_ui {

ResizeGrip::ResizeGrip(int width, int height)
    : ICornerResizerControl(IRECT(0.f, 0.f, static_cast<float>(width), static_cast<float>(height)), kGripSize) {
    SetTooltip(kTooltip);
}

void ResizeGrip::Draw(IGraphics& g) {
    const IColor& c = GetMouseIsOver() ? kAmber : kMuted;
    const float r = rect.R, b = rect.B;
    // Both ends move by d, keeping the strokes parallel.
    for (float d : {5.f, 10.f, 15.f}) g.DrawLine(c, r - d - 4.f, b - 3.f, r - 3.f, b - d - 4.f, 1.4f);
}

}  // namespace orvane_ui
