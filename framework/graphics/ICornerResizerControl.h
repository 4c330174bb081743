// The handle in the surface's bottom-right corner that scales the whole interface: a press starts
// the surface's resize gesture, a double click returns to the remembered size at scale 1, and the
// pointer over it shows the diagonal resize cursor. It keeps the same on-screen size at every scale.
#pragma once

#include "framework/graphics/IControl.h"

namespace iplug::igraphics {

class ICornerResizerControl : public IControl {
public:
    /// graphicsBounds: the surface's rectangle (0, 0, W, H), restored by a double click; size: the
    /// side of the corner square in unscaled window units. The look is the subclass's Draw.
    ICornerResizerControl(const IRECT& graphicsBounds, float size);

    void OnRescale() override;
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    void OnMouseOver(float x, float y, const IMouseMod& mod) override;
    void OnMouseOut() override;

protected:
    IRECT initialGraphicsBounds;
    float size;
    ECursor prevCursor = ECursor::ARROW;
};

}  // namespace iplug::igraphics
