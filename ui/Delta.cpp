/*
 * Turns press and release into calls of one callback and mirrors them in the control's value, from
 * which Draw picks the lit look.
 */
#include "ui/Delta.h"

namespace orvane_ui {

Delta::Delta(const IBitmap& atlas, const IRECT& bounds, std::function<void(bool)> onHeld)
    : IControl(bounds, iplug::igraphics::kNoParameter), atlas(atlas), onHeldChanged(std::move(onHeld)) {
    if (!onHeldChanged) onHeldChanged = [](bool) {};
    SetTooltip(kTooltip);
}

void Delta::OnMouseDown(float, float, const IMouseMod& mod) {
    if (!mod.L) return;
    onHeldChanged(true);
    SetValue(1.0);
    SetDirty(false);
}

void Delta::OnMouseUp(float, float, const IMouseMod&) {
    onHeldChanged(false);
    SetValue(0.0);
    SetDirty(false);
}

void Delta::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
    // The second press of a double click holds the audition like the first.
    OnMouseDown(x, y, mod);
}

void Delta::Draw(IGraphics& g) {
    const bool on = GetValue() > 0.5;
    DrawAtlasPlate(g, atlas, rect, on, GetMouseIsOver(), false);
    DrawShadowedText(g, "DELTA", rect, 24.f, on ? kAmber : kCream, EAlign::Center);
}

}  // namespace orvane_ui
