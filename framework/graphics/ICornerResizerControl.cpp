#include "framework/graphics/ICornerResizerControl.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics {

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size)
    : IControl(
          IRECT(graphicsBounds.R - size, graphicsBounds.B - size, graphicsBounds.R, graphicsBounds.B).GetInset(1.f)),
      initialGraphicsBounds(graphicsBounds),
      size(size) {}

void ICornerResizerControl::OnRescale() {
    if (!graphics) return;
    const float w = static_cast<float>(graphics->Width());
    const float h = static_cast<float>(graphics->Height());
    const float s = graphics->GetDrawScale();
    rect = IRECT(w - size / s, h - size / s, w, h);
    // The pointer-over state starts afresh at the new size; the cursor it set is given back so that
    // the next pointer-over does not remember the diagonal cursor as the one to restore.
    if (mouseIsOver) graphics->SetMouseCursor(prevCursor);
    mouseIsOver = false;
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&) {
    if (graphics) graphics->StartResizeGesture();
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&) {
    if (graphics)
        graphics->ResizeFromUI(static_cast<int>(initialGraphicsBounds.W()), static_cast<int>(initialGraphicsBounds.H()),
                               1.f);
}

void ICornerResizerControl::OnMouseOver(float, float, const IMouseMod&) {
    if (mouseIsOver) return;
    if (graphics) prevCursor = graphics->SetMouseCursor(ECursor::SIZENWSE);
    mouseIsOver = true;
    SetDirty(false);
}

void ICornerResizerControl::OnMouseOut() {
    if (!mouseIsOver) return;
    if (graphics) graphics->SetMouseCursor(prevCursor);
    mouseIsOver = false;
    SetDirty(false);
}

}  // namespace iplug::igraphics
