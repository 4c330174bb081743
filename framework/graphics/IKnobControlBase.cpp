/*
 * Turns drags and wheel notches into a normalised value held within 0..1. A press records the
 * starting value, drags add to that running value, and a snapped copy of it is set on the control.
 * The wheel needs no press.
 */
#include "framework/graphics/IKnobControlBase.h"

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics {

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, double gearing)
    : IControl(bounds, paramIdx), gearing(gearing) {}

double IKnobControlBase::Quantize(double value) const {
    const IParam* p = GetParam();
    if (!p || !p->GetStepped()) return value;
    return p->ToNormalized(p->Constrain(p->FromNormalized(value)));
}

void IKnobControlBase::OnMouseDown(float, float, const IMouseMod&) {
    mouseDown = true;
    mouseDragValue = GetValue();
}

void IKnobControlBase::OnMouseUp(float, float, const IMouseMod&) {
    mouseDown = false;
    SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float, float, float, float dY, const IMouseMod& mod) {
    // A press the control did not take as the start of a drag (e.g. one that opened a prompt).
    if (!mouseDown) return;
    const double perPixel = (mod.S || mod.C) ? gearing * 10.0 : gearing;
    const IRECT b = GetKnobDragBounds();
    if (!(b.H() > 0.f)) return;
    // Y grows downwards and T - B is negative, so moving up raises the value: 40 units up over a
    // height of 100 at gearing 4 adds -40 / -100 / 4 = 0.1.
    mouseDragValue += static_cast<double>(dY) / static_cast<double>(b.T - b.B) / perPixel;
    mouseDragValue = std::clamp(mouseDragValue, 0.0, 1.0);
    // The running value itself stays unsnapped, so moves smaller than a step add up instead of
    // being rounded away.
    SetValue(Quantize(mouseDragValue));
    SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float, float, const IMouseMod& mod, float d) {
    const IParam* p = GetParam();
    double v;
    if (p && p->GetStepped() && p->GetMax() > p->GetMin()) {
        // One step of the parameter per notch.
        v = p->ToNormalized(p->Constrain(p->Value() + p->GetStep() * std::round(d)));
    } else {
        const double perNotch = (mod.S || mod.C) ? 0.001 : 0.01;
        v = GetValue() + perNotch * static_cast<double>(d);
    }
    SetValue(std::clamp(v, 0.0, 1.0));
    SetDirty(true);
}

}  // namespace iplug::igraphics
