/*
 * Helpers for text styles, shadowed text and button plates, with no state of their own.
 */
#include "ui/Theme.h"

namespace orvane_ui {

IText ThemeText(float size, const IColor& color, EAlign align) {
    return IText(size, color, kFontId, align);
}

void DrawShadowedText(IGraphics& g, const char* text, const IRECT& rect, float size, const IColor& color,
                      EAlign align) {
    g.DrawText(ThemeText(size, kShadow, align), text, rect.GetTranslated(1.f, 1.f));
    g.DrawText(ThemeText(size, color, align), text, rect);
}

void DrawAtlasPlate(IGraphics& g, const IBitmap& atlas, const IRECT& rect, bool on, bool hoverWhenOff,
                    bool hoverWhenOn) {
    const int y = on ? kAtlasRowOn : kAtlasRowOff;
    const int x = (on ? hoverWhenOn : hoverWhenOff) ? kAtlasColumnHover : kAtlasColumnPlain;
    // The plate is drawn at atlas size and the transform fits it to rect: a width of 428.5 scales
    // x by 0.5. Translation comes first, or the offset would be scaled too. Save and restore keep
    // the transform off later drawing.
    g.PathTransformSave();
    g.PathTransformTranslate(rect.L, rect.T);
    g.PathTransformScale(rect.W() / static_cast<float>(kAtlasCellWidth),
                         rect.H() / static_cast<float>(kAtlasCellHeight));
    g.DrawBitmap(atlas, IRECT(0.f, 0.f, static_cast<float>(kAtlasCellWidth), static_cast<float>(kAtlasCellHeight)), x,
                 y);
    g.PathTransformRestore();
}

}  // namespace orvane_ui
