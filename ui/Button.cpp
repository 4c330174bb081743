/*
 * Draws a two-state switch and turns a press into a parameter value; the sign of radioValue
 * decides whether the base class handles the press or one fixed value is selected.
 */
#include "ui/Button.h"

#include <cmath>

namespace orvane_ui {

Button::Button(const IBitmap& atlas, const IRECT& bounds, int paramIdx, const char* label, int radioValue,
               const char* tooltip)
    : ISwitchControlBase(bounds, paramIdx, 2), atlas(atlas), label(label ? label : ""), radioValue(radioValue) {
    if (tooltip) SetTooltip(tooltip);
}

bool Button::IsOn() const {
    const double v = GetValue();
    if (radioValue < 0) return v > 0.5;
    return std::round(v) == static_cast<double>(radioValue);
}

void Button::OnMouseDown(float x, float y, const IMouseMod& mod) {
    if (radioValue < 0) {
        ISwitchControlBase::OnMouseDown(x, y, mod);
        return;
    }
    // Normalised over the states: with two, the divisor is 1 and radioValue 1 sets 1.0. Pressing a
    // lit radio button sets the same value again.
    SetValue(static_cast<double>(radioValue) / static_cast<double>(numStates - 1));
    SetDirty(true);
}

void Button::Draw(IGraphics& g) {
    const bool on = IsOn();
    DrawAtlasPlate(g, atlas, rect, on, GetMouseIsOver(), false);
    DrawShadowedText(g, label, rect, 24.f, on ? kAmber : kCream, EAlign::Center);
}

}  // namespace orvane_ui
