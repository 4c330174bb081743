// A control that steps through the states of its parameter on each press (two states: off and on);
// a double click counts as another press.
#pragma once

#include "framework/graphics/IControl.h"

namespace iplug::igraphics {

class ISwitchControlBase : public IControl {
public:
    ISwitchControlBase(const IRECT& bounds, int paramIdx = kNoParameter, int numStates = 2);

    /// Takes the number of states from the linked parameter's range.
    void OnAttached() override;
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;

    int GetNumStates() const { return numStates; }

protected:
    int numStates;
    bool mouseDown = false;
};

}  // namespace iplug::igraphics
