/*
 * Paints the static backdrop back to front: the bitmap, then the screws, then the texts, so later
 * items lie on top. Only the bitmap follows the control's bounds; screws and texts sit at fixed
 * canvas coordinates and need moving by hand if the canvas size changes.
 */
#include "ui/Panel.h"

namespace orvane_ui {

Panel::Panel(const IBitmap& background, const IRECT& bounds)
    : IControl(bounds, iplug::igraphics::kNoParameter), background(background) {
    SetIgnoreMouse(true);
}

void Panel::DrawScrew(IGraphics& g, float x, float y) {
    const IColor slot(255, 22, 17, 12);
    // The shadow goes first because the discs must cover it. Radii 29, 26 and 23 leave rings 3
    // units wide, and two half-circle arcs shade the middle one.
    g.FillCircle(IColor(190, 0, 0, 0), x + 1.f, y + 2.f, 30.f);
    g.FillCircle(IColor(255, 30, 24, 18), x, y, 29.f);
    g.FillCircle(IColor(255, 137, 103, 64), x, y, 26.f);
    g.FillCircle(IColor(255, 76, 57, 38), x, y, 23.f);
    g.DrawArc(IColor(255, 201, 164, 112), x, y, 25.f, -135.f, 45.f, 2.f);
    g.DrawArc(IColor(255, 22, 20, 17), x, y, 24.f, 45.f, 225.f, 2.f);
    g.DrawLine(slot, x - 8.f, y - 10.f, x + 8.f, y + 10.f, 4.f);
    g.DrawLine(slot, x - 10.f, y + 8.f, x + 10.f, y - 8.f, 4.f);
    g.DrawLine(IColor(255, 164, 127, 80), x - 7.f, y - 10.f, x + 9.f, y + 10.f, 1.f);
}

void Panel::Draw(IGraphics& g) {
    g.DrawFittedBitmap(background, rect);
    for (float x : {44.f, 1352.f})
        for (float y : {50.f, 860.f}) DrawScrew(g, x, y);
    DrawShadowedText(g, "O R V A N E", IRECT(91, 38, 420, 112), 49.f, kCream, EAlign::Near);
    DrawShadowedText(g, "STEREO BUS COMPRESSOR", IRECT(360, 45, 615, 100), 22.f, kCream, EAlign::Center);
    DrawShadowedText(g, "ZERO LATENCY / CLEAN + GLUE", IRECT(350, 865, 1050, 899), 17.f, kAmber, EAlign::Center);
}

}  // namespace orvane_ui
