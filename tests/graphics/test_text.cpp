// Text: alignment in its rectangle, vertical middle, scaling, empty strings and unknown fonts.
#include "pixel_test_util.h"

#include "framework/graphics/IGraphics.h"
#include "resources/OrvaneResources.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace iplug::igraphics;
using namespace orvane_test;

namespace {

// Registers the resources on each call, so a test does not depend on another having run first. The
// id given to LoadFont must match the one in Style, because text in an unknown font draws nothing.
std::unique_ptr<IGraphics> MakeSurface(int w, int h, float scale = 1.f) {
    orvane_resources::RegisterEmbeddedResources();
    auto g = std::make_unique<IGraphics>(w, h, scale);
    EXPECT_TRUE(g->LoadFont("OrvaneFont", orvane_resources::kFontTTF));
    return g;
}

IText Style(float size, EAlign align) {
    return IText(size, kColorWhite, "OrvaneFont", align);
}

}  // namespace

TEST(Text, HorizontalAlignmentInTheRectangle) {
    // Much wider than the text, so the three alignments put the ink in clearly different places.
    const IRECT r(40.f, 20.f, 360.f, 80.f);
    for (EAlign align : {EAlign::Near, EAlign::Center, EAlign::Far}) {
        auto g = MakeSurface(400, 100);
        g->DrawText(Style(24.f, align), "HOH", r);
        const InkBox b = FindInk(*g, 40);
        // The bounds mean nothing without ink, so this has to hold before they are compared.
        ASSERT_FALSE(b.Empty());
        IRECT measured = r;
        // The rectangle goes in as the layout area and comes back as the text's own box, which is
        // why it is reset to r in each round.
        const float width = g->MeasureText(Style(24.f, align), "HOH", measured);
        EXPECT_GT(width, 30.f);
        if (align == EAlign::Near) {
            EXPECT_NEAR(measured.L, r.L, 1e-4);
            EXPECT_GE(b.x0, 40);  // the left side bearing of "H" is small and positive
            EXPECT_LE(b.x0, 43);
        }
        if (align == EAlign::Center) {
            EXPECT_NEAR(measured.MW(), r.MW(), 1e-3);
            // x1 is the last inked column, so the ink's right edge is x1 + 1.
            EXPECT_NEAR(0.5 * (b.x0 + b.x1 + 1), r.MW(), 1.0);  // "HOH" is symmetric
        }
        if (align == EAlign::Far) {
            EXPECT_NEAR(measured.R, r.R, 1e-3);
            // The right edge 360 is exclusive, so 359 is the last column that may hold ink; up to
            // three columns are left for the side bearing.
            EXPECT_LE(b.x1, 359);
            EXPECT_GE(b.x1, 356);
        }
    }
}

TEST(Text, VerticalMiddleCentresTheFontBox) {
    // The box from ascender to descender (the text size) is centred on the rectangle's middle.
    auto g = MakeSurface(200, 120);
    const FontFace* f = g->GetFont("OrvaneFont");
    ASSERT_NE(f, nullptr);
    const float size = 40.f;
    const float scale = f->ScaleForSize(size);
    // The descent is negative, so subtracting it gives the full height of the font box.
    EXPECT_NEAR((f->Ascent() - f->Descent()) * scale, size, 1e-3);
    const IRECT r(0.f, 10.f, 200.f, 110.f);  // middle at 60
    g->DrawText(Style(size, EAlign::Center), "H", r);
    const InkBox b = FindInk(*g, 100);
    // The box's top is half its height above the middle, and the baseline one ascent below that
    // top: MH - (A - D) * s / 2 + A * s = MH + (A + D) * s / 2.
    const float baseline = r.MH() + 0.5f * (f->Ascent() + f->Descent()) * scale;
    EXPECT_NEAR(b.y1 + 1, baseline, 1.0);  // "H" sits on the baseline
    // The units-per-em factors cancel, which leaves 1456 * scale as the height of the capital
    // above the baseline.
    const float capTop = baseline - 1456.f / 2048.f * 2048.f / f->UnitsPerEm() * scale * f->UnitsPerEm();
    EXPECT_NEAR(b.y0, capTop, 1.5);  // Roboto's cap height is 1456 units
}

TEST(Text, ScalesWithTheDrawScale) {
    auto g1 = MakeSurface(300, 60, 1.f);
    // Same size and rectangle in design units, but twice as many pixels per unit.
    auto g2 = MakeSurface(300, 60, 2.f);
    const IRECT r(10.f, 0.f, 290.f, 60.f);
    g1->DrawText(Style(24.f, EAlign::Near), "THRESHOLD", r);
    g2->DrawText(Style(24.f, EAlign::Near), "THRESHOLD", r);
    const InkBox a = FindInk(*g1, 60), b = FindInk(*g2, 60);
    // Three pixels of tolerance, because the smoothed edges of both renderings are rounded to
    // whole pixels.
    EXPECT_NEAR(b.x1 - b.x0 + 1, 2 * (a.x1 - a.x0 + 1), 3);
    EXPECT_NEAR(b.y1 - b.y0 + 1, 2 * (a.y1 - a.y0 + 1), 3);
}

TEST(Text, ColourAndCoverage) {
    auto g = MakeSurface(100, 60);
    // The colour's arguments are alpha, red, green and blue, as the checks below confirm.
    g->DrawText(IText(40.f, IColor(255, 255, 181, 41), "OrvaneFont", EAlign::Center), "I",
                IRECT(0.f, 0.f, 100.f, 60.f));
    // The stem of "I" has fully covered pixels in exactly the text colour, and anti-aliased edges.
    int full = 0, partial = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t p = g->GetPixel(x, y);
            // Only fully covered pixels show the pure text colour; edge pixels are merely counted.
            if (Alpha(p) == 255) {
                ++full;
                EXPECT_EQ(Red(p), 255);
                EXPECT_EQ(Green(p), 181);
                EXPECT_EQ(Blue(p), 41);
            } else if (Alpha(p) > 0)
                ++partial;
        }
    EXPECT_GT(full, 30);
    EXPECT_GT(partial, 0);
}

TEST(Text, EmptyStringsAndUnknownFontsDrawNothing) {
    auto g = MakeSurface(100, 40);
    g->DrawText(Style(24.f, EAlign::Center), "", IRECT(0.f, 0.f, 100.f, 40.f));
    g->DrawText(Style(24.f, EAlign::Center), nullptr, IRECT(0.f, 0.f, 100.f, 40.f));
    g->DrawText(IText(24.f, kColorWhite, "NoSuchFont"), "TEXT", IRECT(0.f, 0.f, 100.f, 40.f));
    // A size of zero draws nothing, even with a known font.
    g->DrawText(IText(0.f, kColorWhite, "OrvaneFont"), "TEXT", IRECT(0.f, 0.f, 100.f, 40.f));
    EXPECT_TRUE(FindInk(*g).Empty());
    // A font file that is not found is reported through the return value.
    EXPECT_FALSE(g->LoadFont("Other", "no-such-font.ttf"));
}

TEST(Text, Utf8AndKerning) {
    auto g = MakeSurface(200, 40);
    const FontFace* f = g->GetFont("OrvaneFont");
    ASSERT_NE(f, nullptr);
    const char* s = "\xC2\xB0";  // degree sign
    // The two bytes decode as (0xC2 & 0x1F) << 6 | (0xB0 & 0x3F) = 0x80 + 0x30 = 0xB0.
    EXPECT_EQ(FontFace::NextCodepoint(s), 0xB0u);
    // Glyph 0 is the font's placeholder for characters it lacks.
    EXPECT_NE(f->GlyphIndex(0xB0u), 0);
    // "AV" is kerned tighter than the sum of its advances.
    const float sum = static_cast<float>(f->Advance(f->GlyphIndex('A')) + f->Advance(f->GlyphIndex('V')));
    // Strictly less: without kerning the two widths would be equal.
    EXPECT_LT(f->MeasureUnits("AV"), sum);
}
