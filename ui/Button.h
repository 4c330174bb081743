// The switch button: a plate of the button-state atlas, lit when on (pointer-over variant while off),
// with its caption. A radio button selects one value of its parameter; a toggle flips it.
#pragma once

#include "framework/graphics/ISwitchControlBase.h"
#include "ui/Theme.h"

namespace orvane_ui {

using iplug::igraphics::IMouseMod;
using iplug::igraphics::ISwitchControlBase;

class Button : public ISwitchControlBase {
public:
    /// radioValue -1: the button toggles its parameter; 0 or more: the parameter value it selects.
    Button(const IBitmap& atlas, const IRECT& bounds, int paramIdx, const char* label, int radioValue,
           const char* tooltip = nullptr);

    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void Draw(IGraphics& g) override;

    bool IsOn() const;

private:
    IBitmap atlas;
    const char* label;
    int radioValue;
};

}  // namespace orvane_ui
