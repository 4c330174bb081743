// Theme: colours, shadowed text and atlas plates.
#include "framework/graphics/IGraphics.h"
#include "resources/OrvaneResources.h"
#include "ui/Controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvane_ui;
using iplug::igraphics::kColorTransparent;

namespace {

// Pixels are packed as alpha, red, green, blue from the top byte down: 0x80FF4000 gives 128, 255,
// 64 and 0 through these four helpers.
int Alpha(uint32_t p) {
    return static_cast<int>(p >> 24);
}
int Red(uint32_t p) {
    return static_cast<int>((p >> 16) & 255u);
}
int Green(uint32_t p) {
    return static_cast<int>((p >> 8) & 255u);
}
int Blue(uint32_t p) {
    return static_cast<int>(p & 255u);
}

struct Box {
    // The corners are inclusive and start inverted, so the first inked pixel sets all four through
    // min and max. A single pixel leaves x0 == x1, which is why Empty compares with a strict
    // less-than.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
};

// Any alpha above zero counts, down to the faintest edge, and the bounds are in pixels, not design
// units.
Box Ink(const IGraphics& g) {
    Box b;
    for (int y = 0; y < g.PixelHeight(); ++y)
        for (int x = 0; x < g.PixelWidth(); ++x)
            if (Alpha(g.GetPixel(x, y)) > 0) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// w and h are design units: 300 x 80 at scale 2 has 600 x 160 pixels. The font check is an EXPECT
// because gtest's ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<IGraphics> Surface(int w, int h, float scale = 1.f) {
    orvane_resources::RegisterEmbeddedResources();
    auto g = std::make_unique<IGraphics>(w, h, scale);
    EXPECT_TRUE(g->LoadFont(kFontId, orvane_resources::kFontTTF));
    return g;
}

/// A synthetic 1774 x 887 atlas: each plate cell a colour of its own with a marker column at its
/// left and right tenth, everything else transparent.
IBitmap SyntheticAtlas() {
    const int w = 1774, h = 887;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    // The order is the cell number that CellShown returns: off, off hovered, on, on hovered.
    const int cells[4][2] = {{15, 188}, {902, 188}, {15, 478}, {902, 478}};
    // The strong channels, at 200, clear CellShown's limit of 150 and the others stay at 0. Keep
    // that gap when changing a colour.
    const uint8_t colours[4][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}};
    for (int c = 0; c < 4; ++c)
        for (int y = cells[c][1]; y < cells[c][1] + kAtlasCellHeight; ++y)
            for (int x = cells[c][0]; x < cells[c][0] + kAtlasCellWidth; ++x) {
                // Four bytes a pixel, red first and alpha last, unlike the packed value GetPixel
                // returns.
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                const int u = x - cells[c][0];
                if (u < kAtlasCellWidth / 10) {
                    p[0] = 255, p[1] = 255, p[2] = 255;  // left marker: white
                } else if (u >= kAtlasCellWidth - kAtlasCellWidth / 10) {
                    p[0] = 40, p[1] = 40, p[2] = 40;  // right marker: dark grey
                } else {
                    p[0] = colours[c][0], p[1] = colours[c][1], p[2] = colours[c][2];
                }
                p[3] = 255;
            }
    return IBitmap(iplug::igraphics::MakeAPIBitmap(w, h, 4, px.data()));
}

// Reads the middle of the rectangle, away from the marker columns. Yellow must be tested first:
// cell 3 is strong in red and green, so the test for red alone would report it as 0. A pixel with
// no strong channel, such as a transparent one, gives -1.
int CellShown(const IGraphics& g, const IRECT& r) {
    const uint32_t p = g.GetPixel(static_cast<int>(r.MW()), static_cast<int>(r.MH()));
    if (Red(p) > 150 && Green(p) > 150) return 3;
    if (Red(p) > 150) return 0;
    if (Green(p) > 150) return 1;
    if (Blue(p) > 150) return 2;
    return -1;
}

}  // namespace

TEST(Theme, ColoursServeTheirRoles) {
    // Captions are opaque; the shadow is black and lets a little of the panel through.
    for (const IColor& c : {kCream, kAmber, kMuted}) EXPECT_EQ(c.A, 255);
    // The bitwise or is zero only if all three channels are.
    EXPECT_EQ(kShadow.R | kShadow.G | kShadow.B, 0);
    EXPECT_GT(kShadow.A, 128);
    EXPECT_LT(kShadow.A, 255);
    // Muted captions read darker than cream ones, and the amber highlight stands apart from both.
    const auto luma = [](const IColor& c) { return 0.2126 * c.R + 0.7152 * c.G + 0.0722 * c.B; };
    // Sum of the channel differences, from 0 to 765; a difference of 100 may come from one channel
    // or be spread over several.
    const auto distance = [](const IColor& a, const IColor& b) {
        return std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B);
    };
    EXPECT_LT(luma(kMuted), luma(kCream));
    EXPECT_GT(distance(kAmber, kCream), 100);
    EXPECT_GT(distance(kAmber, kMuted), 100);
    // Theme text: the theme's font and the caller's colour and alignment.
    const IText t = ThemeText(24.f, kCream, EAlign::Far);
    EXPECT_EQ(t.font, kFontId);
    EXPECT_EQ(t.fgColor, kCream);
    EXPECT_EQ(t.align, EAlign::Far);
}

TEST(Theme, ShadowLiesOneUnitRightAndDown) {
    const IRECT r(20.f, 10.f, 280.f, 60.f);
    for (EAlign align : {EAlign::Near, EAlign::Center, EAlign::Far}) {
        // Shadow alone (the text itself fully transparent) against the text alone.
        auto shadowOnly = Surface(300, 80);
        DrawShadowedText(*shadowOnly, "THRESHOLD", r, 24.f, kColorTransparent, align);
        auto textOnly = Surface(300, 80);
        // The reference is the same text drawn plainly in the shadow's colour, at the unshifted
        // place.
        textOnly->DrawText(ThemeText(24.f, kShadow, align), "THRESHOLD", r);
        int compared = 0;
        // The loops stop one short of 80 and 300 so that x + 1 and y + 1 stay on the surface.
        for (int y = 0; y < 79; ++y)
            for (int x = 0; x < 299; ++x) {
                // ASSERT ends the test at the first mismatch; a wrong offset would otherwise print
                // a message for a great many pixels.
                ASSERT_EQ(shadowOnly->GetPixel(x + 1, y + 1), textOnly->GetPixel(x, y)) << x << "," << y;
                // Counting the inked pixels keeps two blank surfaces from passing as equal.
                if (Alpha(textOnly->GetPixel(x, y))) ++compared;
            }
        EXPECT_GT(compared, 100);
        // The shadow is kShadow: black at its alpha where the glyph covers a pixel fully.
        int maxAlpha = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 300; ++x) {
                const uint32_t p = shadowOnly->GetPixel(x, y);
                maxAlpha = std::max(maxAlpha, Alpha(p));
                EXPECT_EQ(Red(p) | Green(p) | Blue(p), 0);
            }
        EXPECT_EQ(maxAlpha, kShadow.A);
    }
}

TEST(Theme, ShadowScalesWithTheDrawScale) {
    const IRECT r(20.f, 10.f, 280.f, 60.f);
    auto shadowOnly = Surface(300, 80, 2.f);
    DrawShadowedText(*shadowOnly, "GLUE", r, 24.f, kColorTransparent, EAlign::Center);
    auto textOnly = Surface(300, 80, 2.f);
    textOnly->DrawText(ThemeText(24.f, kShadow, EAlign::Center), "GLUE", r);
    const Box a = Ink(*shadowOnly), b = Ink(*textOnly);
    // One unit is two pixels at scale 2, so all four edges of the ink move by 2. An offset fixed
    // in pixels would move them by 1 and fail.
    EXPECT_EQ(a.x0, b.x0 + 2);
    EXPECT_EQ(a.y0, b.y0 + 2);
    EXPECT_EQ(a.x1, b.x1 + 2);
    EXPECT_EQ(a.y1, b.y1 + 2);
}

TEST(Theme, FarAlignedShadowReachesBeyondTheRightEdge) {
    auto g = Surface(300, 80);
    const IRECT r(20.f, 10.f, 200.f, 60.f);
    DrawShadowedText(*g, "NOW", r, 18.f, kMuted, EAlign::Far);
    const Box b = Ink(*g);
    // The rectangle ends at 200, so column 199 is the last inside it. The range leaves a pixel
    // either way for the glyph's own margin; the comparison with the plain text below is the exact
    // one.
    EXPECT_GE(b.x1, 199);
    EXPECT_LE(b.x1, 201);
    auto textOnly = Surface(300, 80);
    textOnly->DrawText(ThemeText(18.f, kMuted, EAlign::Far), "NOW", r);
    EXPECT_EQ(b.x1, Ink(*textOnly).x1 + 1);
}

TEST(Theme, TextIsDrawnOverItsShadowInItsColour) {
    auto g = Surface(200, 60);
    // The opaque mid grey counts neither as amber nor as dark, so both counters stay at zero
    // unless text and shadow are drawn.
    g->Clear(IColor(255, 90, 90, 90));
    DrawShadowedText(*g, "I", IRECT(0.f, 0.f, 200.f, 60.f), 40.f, kAmber, EAlign::Center);
    int amber = 0, dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = g->GetPixel(x, y);
            // Only pixels the glyph covers fully match exactly; blended edges are left out.
            if (Red(p) == kAmber.R && Green(p) == kAmber.G && Blue(p) == kAmber.B) ++amber;
            // Black at alpha A over grey 90 leaves 90 * (1 - A / 255), which drops below 20 only
            // once A passes about 198. A much lighter kShadow would fail here although
            // ColoursServeTheirRoles accepts any alpha above 128.
            if (Red(p) < 20 && Green(p) < 20) ++dark;
        }
    EXPECT_GT(amber, 30);
    EXPECT_GT(dark, 0);  // the shadow peeks out right and below
}

TEST(Theme, EmptyTextDrawsNothing) {
    auto g = Surface(100, 40);
    DrawShadowedText(*g, "", IRECT(0.f, 0.f, 100.f, 40.f), 24.f, kCream, EAlign::Center);
    // With no glyph there must be no shadow either, so the bounds keep their inverted start
    // values.
    EXPECT_TRUE(Ink(*g).Empty());
}

TEST(Theme, AtlasPlateSelection) {
    const IBitmap atlas = SyntheticAtlas();
    const IRECT r(10.f, 10.f, 158.f, 74.f);
    struct Case {
        bool on, hoverOff, hoverOn;
        int cell;
    };
    // All eight combinations. Each hover flag counts only in its own state: hoverOn while off
    // still gives cell 0, and hoverOff while on still gives cell 2.
    const Case cases[] = {{false, false, false, 0}, {false, true, false, 1}, {false, false, true, 0},
                          {false, true, true, 1},   {true, false, false, 2}, {true, true, false, 2},
                          {true, false, true, 3},   {true, true, true, 3}};
    for (const Case& c : cases) {
        // A new surface for each row, so a plate drawn earlier cannot show in place of one that is
        // missing.
        auto g = Surface(200, 100);
        DrawAtlasPlate(*g, atlas, r, c.on, c.hoverOff, c.hoverOn);
        EXPECT_EQ(CellShown(*g, r), c.cell) << c.on << c.hoverOff << c.hoverOn;
    }
}

TEST(Theme, AtlasPlatesAreStretchedNotCropped) {
    const IBitmap atlas = SyntheticAtlas();
    // Sizes of 148 x 64, 218 x 58, 244 x 58 and 240 x 58: differing proportions, so a plate scaled
    // by one common factor could not fill them all.
    const IRECT rects[] = {{980.f, 41.f, 1128.f, 105.f},
                           {77.f, 814.f, 295.f, 872.f},
                           {578.f, 814.f, 822.f, 872.f},
                           {1083.f, 814.f, 1323.f, 872.f}};
    for (float scale : {0.65f, 1.f, 1.5f})
        for (const IRECT& r : rects) {
            auto g = Surface(1400, 910, scale);
            DrawAtlasPlate(*g, atlas, r, true, false, false);
            // Takes design units and truncates to the pixel that holds the point.
            auto at = [&](float x, float y) {
                return g->GetPixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
            };
            // Left tenth white, right tenth dark grey, middle the lit plate's blue: the whole cell maps
            // onto the whole rectangle, scaled separately in x and y.
            const float y = r.MH();
            // 5 percent in is the middle of the marker, which is a tenth wide, so smoothing at the
            // marker's edges does not reach the sample. A plate cropped at its sides would show
            // the blue middle here.
            const uint32_t left = at(r.L + 0.05f * r.W(), y);
            const uint32_t right = at(r.R - 0.05f * r.W(), y);
            const uint32_t mid = at(r.MW(), y);
            EXPECT_GT(Red(left), 240) << r.W() << " at " << scale;
            EXPECT_LT(Red(right), 60);
            EXPECT_GT(Blue(mid), 150);
            EXPECT_EQ(Alpha(at(r.MW(), r.T + 0.05f * r.H())), 255);
            EXPECT_EQ(Alpha(at(r.MW(), r.B - 0.05f * r.H())), 255);
            // Nothing outside the rectangle.
            const int px0 = static_cast<int>(std::floor(r.L * scale)), px1 = static_cast<int>(std::ceil(r.R * scale));
            const int py0 = static_cast<int>(std::floor(r.T * scale)), py1 = static_cast<int>(std::ceil(r.B * scale));
            const Box b = Ink(*g);
            // The lower bounds are rounded down and the upper ones up, and px1 and py1 are
            // exclusive. At 0.65 the span 77 to 295 becomes 50.05 to 191.75, so ink may lie in
            // columns 50 to 191.
            EXPECT_GE(b.x0, px0);
            EXPECT_LE(b.x1, px1 - 1);
            EXPECT_GE(b.y0, py0);
            EXPECT_LE(b.y1, py1 - 1);
        }
}

TEST(Theme, RealAtlasPlatesFillTheirRectangles) {
    orvane_resources::RegisterEmbeddedResources();
    IGraphics g(1400, 910);
    // This surface only loads the atlas; each state is drawn on one of its own.
    const IBitmap atlas = g.LoadBitmap(orvane_resources::kButtonStatesPNG);
    ASSERT_TRUE(atlas.IsValid());
    const IRECT r(77.f, 814.f, 295.f, 872.f);
    for (int state = 0; state < 3; ++state) {
        IGraphics s(1400, 910);
        // States 0, 1 and 2 are off, off hovered and on.
        DrawAtlasPlate(s, atlas, r, state == 2, state == 1, false);
        // The opaque plate inside its cell spans the whole rectangle, bar a pixel at each edge.
        EXPECT_GE(Alpha(s.GetPixel(79, 843)), 240);
        // The right edge is 295, exclusive, so 292 lies two pixels in from the last column, 294,
        // as 79 does from the first, 77. Rows 815 and 870 are one in from 814 and 871.
        EXPECT_GE(Alpha(s.GetPixel(292, 843)), 240);
        EXPECT_GE(Alpha(s.GetPixel(186, 815)), 240);
        EXPECT_GE(Alpha(s.GetPixel(186, 870)), 240);
        EXPECT_EQ(Alpha(s.GetPixel(186, 843)), 255);
        // Columns 76 and 295 are the first ones outside on either side and must stay fully
        // transparent.
        EXPECT_EQ(Alpha(s.GetPixel(76, 843)), 0);
        EXPECT_EQ(Alpha(s.GetPixel(295, 843)), 0);
    }
}
