// A control whose value is dragged up and down: the drag moves the value by the pointer's travel over
// the drag bounds divided by the gearing (ten times finer with Shift or Ctrl), the wheel adds 0.01 per
// notch (0.001 fine); stepped parameters move on their step grid.
#pragma once

#include "framework/graphics/IControl.h"

namespace iplug::igraphics {

class IKnobControlBase : public IControl {
public:
    IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, double gearing = 4.0);

    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

    /// The rectangle whose height a drag of the gearing's travel crosses for a full sweep.
    virtual IRECT GetKnobDragBounds() { return rect; }

protected:
    /// Snaps a normalised value to the step grid of a stepped parameter.
    double Quantize(double value) const;

    double gearing;
    bool mouseDown = false;
    double mouseDragValue = 0.0;
};

}  // namespace iplug::igraphics
