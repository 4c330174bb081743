// The momentary DELTA button: held while the left button is down on it. It edits no parameter; press
// and release call a callback (the plug-in's audition flag), and its value only shows the held state.
#pragma once

#include "framework/graphics/IControl.h"
#include "ui/Theme.h"

#include <functional>

namespace orvane_ui {

using iplug::igraphics::IControl;
using iplug::igraphics::IMouseMod;

class Delta : public IControl {
public:
    static constexpr const char* kTooltip =
        "Hold to audition dry minus compressed, before Mix, Output and Level Match.";

    Delta(const IBitmap& atlas, const IRECT& bounds, std::function<void(bool)> onHeld);

    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseUp(float x, float y, const IMouseMod& mod) override;
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    void Draw(IGraphics& g) override;

private:
    IBitmap atlas;
    std::function<void(bool)> onHeldChanged;
};

}  // namespace orvane_ui
