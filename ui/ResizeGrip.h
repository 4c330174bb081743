// The hatched handle in the bottom-right corner that scales the whole interface (the corner
// resizer's behaviour); three diagonal strokes, amber while the pointer is over it.
#pragma once

#include "framework/graphics/ICornerResizerControl.h"
#include "ui/Theme.h"

namespace orvane_ui {

using iplug::igraphics::ICornerResizerControl;

class ResizeGrip : public ICornerResizerControl {
public:
    static constexpr const char* kTooltip = "Drag to scale the entire interface. Double-click for 100%.";
    static constexpr float kGripSize = 26.f;

    /// width, height: the editor's logical size, which a double click restores at 100 %.
    ResizeGrip(int width, int height);

    void Draw(IGraphics& g) override;
};

}  // namespace orvane_ui
