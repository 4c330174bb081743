/*
 * Spaces the states evenly over 0..1 and moves to the next on a press, wrapping to 0 after the
 * last.
 */
#include "framework/graphics/ISwitchControlBase.h"

#include "framework/plug/IParam.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics {

ISwitchControlBase::ISwitchControlBase(const IRECT& bounds, int paramIdx, int numStates)
    : IControl(bounds, paramIdx), numStates(std::max(numStates, 2)) {
    dblAsSingleClick = true;
}

void ISwitchControlBase::OnAttached() {
    if (const IParam* p = GetParam()) {
        const double range = p->GetMax() - p->GetMin();
        // A range of 3 gives 4 states; one below 1 keeps the constructor's count.
        if (range >= 1.0 && range < 1e6) numStates = static_cast<int>(std::lround(range)) + 1;
    }
}

void ISwitchControlBase::OnMouseDown(float, float, const IMouseMod&) {
    if (numStates == 2) {
        SetValue(GetValue() == 0.0 ? 1.0 : 0.0);
    } else {
        const double step = 1.0 / static_cast<double>(numStates - 1);
        const double next = GetValue() + step;
        // With 4 states the step is 1/3: from 1, next is 1.33, above 1.17, and wraps to 0. The
        // half step keeps rounding error from wrapping early.
        SetValue(next > 1.0 + 0.5 * step ? 0.0 : std::min(next, 1.0));
    }
    mouseDown = true;
    SetDirty(true);
}

void ISwitchControlBase::OnMouseUp(float, float, const IMouseMod&) {
    mouseDown = false;
    SetDirty(false);
}

}  // namespace iplug::igraphics
