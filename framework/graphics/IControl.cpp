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
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    if (*p == '.') ++p;
    return *p >= '0' && *p <= '9';
}

}  // namespace

IControl::IControl(const IRECT& bounds, int paramIdx) : rect(bounds), vals{Val{paramIdx, 0.0}} {}

void IControl::OnMouseDown(float, float, const IMouseMod&) {}
void IControl::OnMouseUp(float, float, const IMouseMod&) {}
void IControl::OnMouseDrag(float, float, float, float, const IMouseMod&) {}

void IControl::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
    if (dblAsSingleClick) OnMouseDown(x, y, mod);
}

void IControl::OnMouseWheel(float, float, const IMouseMod&, float) {}

void IControl::OnMouseOver(float, float, const IMouseMod&) {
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

double IControl::GetValue(int valIdx) const {
    if (valIdx < 0 || valIdx >= NVals()) return 0.0;
    return vals[static_cast<size_t>(valIdx)].value;
}

void IControl::SetValue(double value, int valIdx) {
    if (valIdx < 0 || valIdx >= NVals() || std::isnan(value)) return;
    vals[static_cast<size_t>(valIdx)].value = std::clamp(value, 0.0, 1.0);
}

int IControl::GetParamIdx(int valIdx) const {
    if (valIdx < 0 || valIdx >= NVals()) return kNoParameter;
    return vals[static_cast<size_t>(valIdx)].paramIdx;
}

const IParam* IControl::GetParam(int valIdx) const {
    const int idx = GetParamIdx(valIdx);
    if (idx == kNoParameter || !graphics) return nullptr;
    return graphics->GetParamFromDelegate(idx);
}

void IControl::SetValueToDefault(int valIdx) {
    for (int i = 0; i < NVals(); ++i) {
        if (valIdx != kNoValIdx && i != valIdx) continue;
        if (const IParam* p = GetParam(i)) SetValue(p->GetDefault(true), i);
    }
    SetDirty(true, valIdx);
}

void IControl::SetDirty(bool triggerAction, int valIdx) {
    dirty = true;
    if (!triggerAction) return;
    if (graphics)
        for (int i = 0; i < NVals(); ++i)
            if ((valIdx == kNoValIdx || i == valIdx) && GetParamIdx(i) != kNoParameter)
                graphics->SendControlValueToParam(*this, i);
}

void IControl::PromptUserInput(const IRECT& bounds, int valIdx) {
    if (disablePrompt || !graphics) return;
    const IParam* p = GetParam(valIdx);
    if (!p) return;
    char shown[IParam::kMaxTextLen];
    if (p->GetDisplay(p->Value(), shown, sizeof shown) < 0) shown[0] = '\0';
    graphics->CreateTextEntry(*this, text, bounds, shown, valIdx);
}

void IControl::OnTextEntryCompletion(const char* str, int valIdx) {
    const IParam* p = GetParam(valIdx);
    if (!p || !str) return;
    double plain = 0.0;
    if (!p->MapDisplayText(str, &plain)) {
        if (p->Type() == IParam::kTypeEnum || p->Type() == IParam::kTypeBool || !HasLeadingNumber(str)) return;
        plain = p->StringToValue(str);
    }
    SetValue(p->ToNormalized(plain), valIdx);
    SetDirty(true, valIdx);
}

}  // namespace iplug::igraphics
