#include "framework/graphics/ICornerResizerControl.h"

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics {

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(
          IRECT(graphicsBounds.R - size, graphicsBounds.B - size, graphicsBounds.R, graphicsBounds.B).GetInset(1.f)),
      mInitialGraphicsBounds(graphicsBounds),
      mSize(size),
      mColor(color),
      mMouseOverColor(mouseOverColor),
      mDragColor(dragColor) {}

void ICornerResizerControl::Draw(IGraphics& g) {
    const IColor& c = g.IsResizing() ? mDragColor : mMouseIsOver ? mMouseOverColor : mColor;
    g.FillTriangle(c, mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B);
}

void ICornerResizerControl::OnRescale() {
    if (!mGraphics) return;
    const float w = static_cast<float>(mGraphics->Width());
    const float h = static_cast<float>(mGraphics->Height());
    const float s = mGraphics->GetDrawScale();
    mRECT = IRECT(w - mSize / s, h - mSize / s, w, h);
    // The pointer-over state starts afresh at the new size; the cursor it set is given back so that
    // the next pointer-over does not remember the diagonal cursor as the one to restore.
    if (mMouseIsOver) mGraphics->SetMouseCursor(mPrevCursor);
    mMouseIsOver = false;
}

void ICornerResizerControl::OnMouseDown(float, float, const IMouseMod&) {
    if (mGraphics) mGraphics->StartResizeGesture();
}

void ICornerResizerControl::OnMouseDblClick(float, float, const IMouseMod&) {
    if (mGraphics)
        mGraphics->ResizeFromUI(static_cast<int>(mInitialGraphicsBounds.W()),
                                static_cast<int>(mInitialGraphicsBounds.H()), 1.f);
}

void ICornerResizerControl::OnMouseOver(float, float, const IMouseMod&) {
    if (mMouseIsOver) return;
    if (mGraphics) mPrevCursor = mGraphics->SetMouseCursor(ECursor::SIZENWSE);
    mMouseIsOver = true;
    SetDirty(false);
}

void ICornerResizerControl::OnMouseOut() {
    if (!mMouseIsOver) return;
    if (mGraphics) mGraphics->SetMouseCursor(mPrevCursor);
    mMouseIsOver = false;
    SetDirty(false);
}

}  // namespace iplug::igraphics
