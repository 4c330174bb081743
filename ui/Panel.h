// The backdrop: the background bitmap over the whole canvas, four drawn screws, title, subtitle and
// footer. Takes no mouse, so clicks pass to the controls above.
#pragma once

#include "framework/graphics/IControl.h"
#include "ui/Theme.h"

namespace orvane_ui {

using iplug::igraphics::IControl;

class Panel : public IControl {
public:
    Panel(const IBitmap& background, const IRECT& bounds);

    void Draw(IGraphics& g) override;

private:
    static void DrawScrew(IGraphics& g, float x, float y);

    IBitmap background;
};

}  // namespace orvane_ui
