/*
 * Supplies the default behaviour of a control: its hover state, a normalised value and the
 * exchange of that value with a linked parameter. A change goes through SetValue, which only
 * stores it, and then SetDirty, which marks the redraw and can send the value. PromptUserInput
 * starts a typed edit and OnTextEntryCompletion finishes it along the same path.
 */
#include "framework/graphics/IControl.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics {

namespace {

// Whether a typed text holds a number for the parameter's conversion to read: after blanks and a
// sign, a digit (or a point and a digit).
bool HasLeadingNumber(const char* text) {
    // " -.5 dB" stops at the 5 and counts as a number; "-inf" stops at the i and does not.
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p == '.') ++p;
    return *p >= '0' && *p <= '9';
}

}  // namespace

IControl::IControl(const IRECT& bounds, int paramIdx) : rect(bounds), paramIdx(paramIdx) {}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
    if (dblAsSingleClick) OnMouseDown(x, y, mod);
}

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void IControl::OnMouseOver(float, float, const IMouseMod&) {
    // Marks a redraw only on entering, and without sending the value.
    if (!mouseIsOver) {
        mouseIsOver = true;
        SetDirty(false);
    }
}

void IControl::OnMouseOut() {
    if (mouseIsOver) {
        mouseIsOver = false;
        SetDirty(false);
    }
}

void IControl::SetValue(double newValue) {
    // NaN would pass through clamp, so it is dropped and the old value stays.
    if (!std::isnan(newValue)) value = std::clamp(newValue, 0.0, 1.0);
}

const IParam* IControl::GetParam() const {
    if (paramIdx == kNoParameter || !graphics) return nullptr;
    return graphics->GetParamFromDelegate(paramIdx);
}

void IControl::SetValueToDefault() {
    // Without a parameter the value stays as it is and the control is only marked for redrawing.
    if (const IParam* p = GetParam()) SetValue(p->GetDefault(true));
    SetDirty(true);
}

void IControl::SetDirty(bool triggerAction) {
    dirty = true;
    if (triggerAction && graphics && paramIdx != kNoParameter) graphics->SendControlValueToParam(*this);
}

void IControl::PromptUserInput(const IRECT& bounds) {
    if (!graphics) return;
    const IParam* p = GetParam();
    if (!p) return;
    char shown[IParam::kMaxTextLen];
    if (p->GetDisplay(p->Value(), shown, sizeof shown) < 0) shown[0] = '\0';
    graphics->CreateTextEntry(*this, text, bounds, shown);
}

void IControl::OnTextEntryCompletion(const char* str) {
    const IParam* p = GetParam();
    if (!p || !str) return;
    double plain = 0.0;
    if (!p->MapDisplayText(str, &plain)) {
        // Enum and bool parameters accept only texts that MapDisplayText knows; others need a
        // leading number, so that stray words do not become a value.
        if (p->Type() == IParam::kTypeEnum || p->Type() == IParam::kTypeBool || !HasLeadingNumber(str)) return;
        plain = p->StringToValue(str);
    }
    SetValue(p->ToNormalized(plain));
    SetDirty(true);
}

}  // namespace iplug::igraphics
