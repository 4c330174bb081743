// The editor's shared theme: named colours, the font id, the button-state atlas geometry and the two
// drawing routines every control uses for captions and button plates.
#pragma once

#include "framework/graphics/IGraphics.h"

namespace orvane_ui {

using iplug::igraphics::EAlign;
using iplug::igraphics::IBitmap;
using iplug::igraphics::IColor;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IRECT;
using iplug::igraphics::IText;

// Colours (A, R, G, B).
inline constexpr IColor kCream{255, 237, 226, 207};
inline constexpr IColor kAmber{255, 255, 181, 41};
inline constexpr IColor kMuted{255, 190, 179, 158};
inline constexpr IColor kShadow{225, 0, 0, 0};
inline constexpr IColor kWarning{255, 236, 72, 46};

/// Font id under which the editor registers its one typeface.
inline constexpr const char* kFontId = "OrvaneFont";

/// One plate of the button-state atlas, in atlas pixels.
inline constexpr int kAtlasCellWidth = 857;
inline constexpr int kAtlasCellHeight = 235;
/// Plate origins: columns for plain and pointer-over, rows for unlit and lit.
inline constexpr int kAtlasColumnPlain = 15;
inline constexpr int kAtlasColumnHover = 902;
inline constexpr int kAtlasRowOff = 188;
inline constexpr int kAtlasRowOn = 478;

/// Text style of the theme: size, colour, "OrvaneFont", horizontal alignment, vertical middle.
IText ThemeText(float size, const IColor& color, EAlign align);

/// Draws a text with its shadow: first in kShadow one unit right and down, then in the colour.
void DrawShadowedText(IGraphics& g, const char* text, const IRECT& rect, float size, const IColor& color, EAlign align);

/// Draws one plate of the button-state atlas stretched over rect: lit when on; the pointer-over
/// column when (on ? hoverWhenOn : hoverWhenOff).
void DrawAtlasPlate(IGraphics& g, const IBitmap& atlas, const IRECT& rect, bool on, bool hoverWhenOff,
                    bool hoverWhenOn);

}  // namespace orvane_ui
