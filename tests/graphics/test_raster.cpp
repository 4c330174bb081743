// Renderer geometry: exact coverage, strokes, arcs, clipping, transforms, blending, scaling.
#include "pixel_test_util.h"

#include "framework/graphics/IGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

using namespace iplug::igraphics;
using namespace orvane_test;

namespace {

constexpr float kPi = 3.14159265358979f;

/// Coverage of every pixel of a w x h surface by a predicate, from n x n samples per pixel.
std::vector<double> Supersample(int w, int h, int n, const std::function<bool(double, double)>& inside) {
    // Stored row by row, pixel (x, y) at y * w + x, the same order in which Compare reads it.
    std::vector<double> cov(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    if (inside(x + (i + 0.5) / n, y + (j + 0.5) / n)) ++hits;
            cov[static_cast<size_t>(y) * w + x] = static_cast<double>(hits) / (n * n);
        }
    return cov;
}

// The errors are in units of coverage, 0 to 1; the counts are pixels. exactInterior can never
// exceed interior, so their being equal means that every fully covered pixel reached alpha 255.
struct ErrorStats {
    double maxError = 0.0, meanError = 0.0;
    int exactInterior = 0, interior = 0, strayExterior = 0;
};

/// Compares the white-on-transparent coverage rendered by g with a reference.
ErrorStats Compare(const IGraphics& g, const std::vector<double>& ref) {
    ErrorStats s;
    const int w = g.PixelWidth(), h = g.PixelHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double r = ref[static_cast<size_t>(y) * w + x];
            // Alpha stands for coverage only because the tests draw a single opaque white shape on
            // a transparent surface.
            const double a = Alpha(g.GetPixel(x, y)) / 255.0;
            const double e = std::fabs(a - r);
            s.maxError = std::max(s.maxError, e);
            s.meanError += e;
            // Comparing doubles for equality is sound here: the reference is hits / (n * n), which
            // is exactly 1.0 when every sample hits and exactly 0.0 when none does.
            if (r == 1.0) {
                ++s.interior;
                if (Alpha(g.GetPixel(x, y)) == 255) ++s.exactInterior;
            }
            // Alpha up to 2 is tolerated, since a shape can graze a pixel by a sliver that slips
            // between all the samples.
            if (r == 0.0 && Alpha(g.GetPixel(x, y)) > 2) ++s.strayExterior;
        }
    s.meanError /= static_cast<double>(w) * h;
    return s;
}

}  // namespace

TEST(Raster, FilledCircleMatchesSupersampledReference) {
    IGraphics g(64, 64);
    const double cx = 31.3, cy = 30.7, r = 20.2;
    g.FillCircle(kColorWhite, static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(r));
    const auto ref =
        Supersample(64, 64, 64, [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; });
    const ErrorStats s = Compare(g, ref);
    // Largest per-pixel coverage error under 1 % (the reference itself is quantised to 1/4096).
    EXPECT_LT(s.maxError, 0.01);
    EXPECT_LT(s.meanError, 0.002);
    EXPECT_EQ(s.exactInterior, s.interior) << "interior pixels must be fully opaque (no blur)";
    EXPECT_EQ(s.strayExterior, 0) << "pixels outside must stay untouched";
}

TEST(Raster, SmallCircleAtDrawScaleTwoMatchesReference) {
    IGraphics g(32, 32, 2.f);
    ASSERT_EQ(g.PixelWidth(), 64);
    g.FillCircle(kColorWhite, 15.55f, 16.2f, 4.3f);  // 8.6 px radius on the device
    // The reference works in device pixels, so the centre is doubled as well: 15.55 * 2 = 31.1 and
    // 16.2 * 2 = 32.4.
    const auto ref = Supersample(64, 64, 64, [](double x, double y) {
        const double dx = x - 31.1, dy = y - 32.4;
        return dx * dx + dy * dy < 8.6 * 8.6;
    });
    const ErrorStats s = Compare(g, ref);
    EXPECT_LT(s.maxError, 0.015);
    EXPECT_EQ(s.strayExterior, 0);
}

TEST(Raster, ThickLineMatchesSupersampledReference) {
    IGraphics g(64, 64);
    const double x0 = 5.3, y0 = 40.2, x1 = 58.7, y1 = 12.9, t = 6.5;
    g.DrawLine(kColorWhite, static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
               static_cast<float>(y1), static_cast<float>(t));
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    const auto ref = Supersample(64, 64, 64, [&](double x, double y) {
        // The dot product with the line's direction gives the distance along it, the cross product
        // the signed distance from its axis. Dividing by the length turns both into pixels.
        const double along = ((x - x0) * dx + (y - y0) * dy) / len;
        const double across = ((x - x0) * -dy + (y - y0) * dx) / len;
        return along >= 0.0 && along <= len && std::fabs(across) <= 0.5 * t;  // butt ends
    });
    const ErrorStats s = Compare(g, ref);
    EXPECT_LT(s.maxError, 0.005);
    EXPECT_EQ(s.exactInterior, s.interior);
    EXPECT_EQ(s.strayExterior, 0);
}

TEST(Raster, StrokeWidthsAreExact) {
    for (float t : {1.f, 2.5f, 4.f, 7.f, 0.5f}) {
        IGraphics g(60, 40);
        g.DrawLine(kColorWhite, 10.f, 20.f, 50.f, 20.f, t);
        double sum = 0.0;
        // Column 30 crosses the line far from its ends, so its coverage adds up to the thickness.
        // For 2.5 the line spans y = 18.75 to 21.25: 0.25 + 1 + 1 + 0.25.
        for (int y = 0; y < 40; ++y) sum += Alpha(g.GetPixel(30, y)) / 255.0;
        EXPECT_NEAR(sum, t, 0.01) << "thickness " << t;
        // Butt ends: nothing left of x = 10 or right of x = 50.
        for (int y = 0; y < 40; ++y) {
            EXPECT_EQ(Alpha(g.GetPixel(9, y)), 0);
            EXPECT_EQ(Alpha(g.GetPixel(50, y)), 0);
        }
    }
    // Vertical, at a draw scale: widths are design units.
    IGraphics g(40, 40, 1.5f);
    // In pixels the line is centred on x = 30 and 3 * 1.5 = 4.5 wide, from 27.75 to 32.25. Row 30
    // lies well between its ends at 7.5 and 52.5.
    g.DrawLine(kColorWhite, 20.f, 5.f, 20.f, 35.f, 3.f);
    double sum = 0.0;
    for (int x = 0; x < g.PixelWidth(); ++x) sum += Alpha(g.GetPixel(x, 30)) / 255.0;
    EXPECT_NEAR(sum, 4.5, 0.01);
}

TEST(Raster, ArcThicknessAndRadius) {
    IGraphics g(100, 100);
    g.DrawArc(kColorWhite, 50.f, 50.f, 30.f, -90.f, 90.f, 9.f);
    // Straight up (angle 0): the ring spans y = 50 - 30 -/+ 4.5.
    double sum = 0.0, moment = 0.0;
    for (int y = 0; y < 50; ++y) {
        const double a = Alpha(g.GetPixel(50, y)) / 255.0;
        sum += a;
        // Weighting each pixel centre by its coverage gives the middle of the ring, 50 - 30 = 20,
        // so the radius is checked apart from the thickness. Column 50 spans x = 50 to 51, where
        // the ring dips by only about 0.006 on average, within the tolerance.
        moment += a * (y + 0.5);
    }
    EXPECT_NEAR(sum, 9.0, 0.02);
    EXPECT_NEAR(moment / sum, 20.0, 0.02);
}

TEST(Raster, ArcAnglesRunClockwiseFromTwelve) {
    // Probes the pixel under the arc's centre line at a given angle. Sine for x and minus cosine
    // for y put 0 at the top and 90 at the right: 90 degrees reads the pixel at about (80, 50).
    auto lit = [](const IGraphics& g, float deg) {
        const float a = deg * kPi / 180.f;
        const int x = static_cast<int>(50.f + 30.f * std::sin(a));
        const int y = static_cast<int>(50.f - 30.f * std::cos(a));
        return Alpha(g.GetPixel(x, y)) > 200;
    };
    {
        IGraphics g(100, 100);
        g.DrawArc(kColorWhite, 50.f, 50.f, 30.f, 0.f, 90.f, 6.f);  // 12 o'clock to 3 o'clock
        EXPECT_TRUE(lit(g, 10.f));
        EXPECT_TRUE(lit(g, 45.f));
        EXPECT_TRUE(lit(g, 80.f));
        EXPECT_FALSE(lit(g, -45.f));
        EXPECT_FALSE(lit(g, 135.f));
        EXPECT_FALSE(lit(g, 180.f));
        EXPECT_FALSE(lit(g, 100.f));  // butt end: no cap beyond 90 degrees
        EXPECT_FALSE(lit(g, -10.f));
    }
    {
        IGraphics g(100, 100);
        // The end lies below the start, so the sweep is the remaining 270 degrees and not the
        // quarter turn backwards.
        g.DrawArc(kColorWhite, 50.f, 50.f, 30.f, 90.f, 0.f, 6.f);  // wraps clockwise through 6 o'clock
        EXPECT_FALSE(lit(g, 45.f));
        EXPECT_TRUE(lit(g, 135.f));
        EXPECT_TRUE(lit(g, 180.f));
        EXPECT_TRUE(lit(g, 270.f));
        EXPECT_TRUE(lit(g, -30.f));
    }
    {
        IGraphics g(100, 100);
        g.DrawArc(kColorWhite, 50.f, 50.f, 30.f, -135.f, 135.f, 6.f);  // the knob's track
        EXPECT_TRUE(lit(g, -130.f));
        EXPECT_TRUE(lit(g, 0.f));
        EXPECT_TRUE(lit(g, 130.f));
        EXPECT_FALSE(lit(g, 180.f));
    }
    {
        IGraphics g(100, 100);
        g.DrawArc(kColorWhite, 50.f, 50.f, 30.f, 10.f, 10.f, 6.f);  // empty sweep
        EXPECT_TRUE(FindInk(g).Empty());
        // Drawn on the same surface, which the check above has shown to be still blank. 0 and 360
        // are the same direction, yet must not be taken for an empty sweep.
        g.DrawArc(kColorWhite, 50.f, 50.f, 30.f, 0.f, 360.f, 6.f);  // whole ring
        for (float d = 0.f; d < 360.f; d += 15.f) EXPECT_TRUE(lit(g, d)) << d;
    }
}

TEST(Raster, ClippingToARectangle) {
    IGraphics g(50, 40, 2.f);
    g.PathClipRegion(IRECT(10.f, 5.f, 30.f, 25.f));
    g.FillRect(kColorWhite, IRECT(0.f, 0.f, 50.f, 40.f));
    // The farthest corner, (50, 40), is about 64 from the origin, so this circle covers the whole
    // surface too and puts a curved shape through the same clip.
    g.FillCircle(kColorWhite, 0.f, 0.f, 100.f);
    for (int y = 0; y < g.PixelHeight(); ++y)
        for (int x = 0; x < g.PixelWidth(); ++x) {
            // The clip in pixels at draw scale 2: x from 10 * 2 to 30 * 2, y from 5 * 2 to 25 * 2,
            // with the far sides excluded.
            const bool inside = x >= 20 && x < 60 && y >= 10 && y < 50;
            EXPECT_EQ(Alpha(g.GetPixel(x, y)), inside ? 255 : 0) << x << "," << y;
        }
    // Called without a rectangle it lifts the clip, so the next fill has to reach the first and
    // the last pixel of the 100 x 80 surface.
    g.PathClipRegion();
    g.FillRect(kColorWhite, IRECT(0.f, 0.f, 50.f, 40.f));
    EXPECT_EQ(Alpha(g.GetPixel(0, 0)), 255);
    EXPECT_EQ(Alpha(g.GetPixel(99, 79)), 255);
}

TEST(Raster, ClipAppliesToTextAndBitmaps) {
    IGraphics g(40, 40);
    std::vector<uint8_t> white(16 * 16 * 4, 255);
    const IBitmap bmp(MakeAPIBitmap(16, 16, 4, white.data()));
    g.PathClipRegion(IRECT(0.f, 0.f, 8.f, 40.f));
    // Unclipped, the bitmap would be stretched to x = 39. The clip ends at x = 8, so the last
    // column with ink is 7.
    g.DrawFittedBitmap(bmp, IRECT(0.f, 0.f, 40.f, 40.f));
    const InkBox b = FindInk(g);
    EXPECT_EQ(b.x0, 0);
    EXPECT_EQ(b.x1, 7);
}

TEST(Raster, PathTransformsComposeAndRestore) {
    IGraphics g(40, 40);
    g.PathTransformSave();
    g.PathTransformTranslate(10.f, 5.f);
    // The later transform acts on the shape first: x = 4 becomes 4 * 2 + 10 = 18, and y = 2
    // becomes 2 * 3 + 5 = 11. In the opposite order the translation would be scaled as well.
    // FindInk's bounds are inclusive, hence 17 and 10 below.
    g.PathTransformScale(2.f, 3.f);
    g.FillRect(kColorWhite, IRECT(0.f, 0.f, 4.f, 2.f));  // -> (10, 5) .. (18, 11)
    InkBox b = FindInk(g);
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.y0, 5);
    EXPECT_EQ(b.x1, 17);
    EXPECT_EQ(b.y1, 10);
    g.PathTransformRestore();
    IGraphics g2(40, 40);
    g2.PathTransformSave();
    g2.PathTransformTranslate(10.f, 5.f);
    // The inner save and restore must drop the scale and keep the translation. Were the scale
    // still in force, the 2-unit square would end at pixel 17 instead of 11.
    g2.PathTransformSave();
    g2.PathTransformScale(4.f);
    g2.PathTransformRestore();
    g2.FillRect(kColorWhite, IRECT(0.f, 0.f, 2.f, 2.f));  // translation only
    b = FindInk(g2);
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.x1, 11);
    g2.PathTransformRestore();
    // With the outer restore the origin is back at the corner, which the translated square left
    // blank.
    g2.FillRect(kColorWhite, IRECT(0.f, 0.f, 1.f, 1.f));
    EXPECT_EQ(Alpha(g2.GetPixel(0, 0)), 255);
}

TEST(Raster, SourceOverBlendingWithAlpha) {
    IGraphics g(10, 10);
    g.Clear(IColor(255, 200, 100, 50));
    g.FillRect(IColor(128, 0, 0, 255), IRECT(0.f, 0.f, 10.f, 10.f));
    const uint32_t p = g.GetPixel(5, 5);
    const double a = 128.0 / 255.0;
    EXPECT_EQ(Alpha(p), 255);
    // The backdrop keeps 127/255 of its strength: red comes to about 99.6, green to 49.8 and blue
    // to 128 + 24.9 = 152.9.
    EXPECT_NEAR(Red(p), 200 * (1 - a), 1.0);
    EXPECT_NEAR(Green(p), 100 * (1 - a), 1.0);
    EXPECT_NEAR(Blue(p), 255 * a + 50 * (1 - a), 1.0);

    // On a transparent buffer the result is premultiplied: alpha 128, blue 128.
    IGraphics t(10, 10);
    t.FillRect(IColor(128, 0, 0, 255), IRECT(0.f, 0.f, 10.f, 10.f));
    EXPECT_EQ(Alpha(t.GetPixel(1, 1)), 128);
    EXPECT_EQ(Blue(t.GetPixel(1, 1)), 128);
    // Two layers of 50 %: 1 - 0.5 * 0.5 = 75 %.
    t.FillRect(IColor(128, 0, 0, 255), IRECT(0.f, 0.f, 10.f, 10.f));
    // With alpha 128 the exact figure is 255 * (1 - (127/255)^2), about 191.75, so the tolerance
    // absorbs both this and the rounding to whole levels.
    EXPECT_NEAR(Alpha(t.GetPixel(1, 1)), 191.5, 1.0);

    // Partial coverage composes with alpha: half a pixel of 50 % white gives 25 %.
    IGraphics c(10, 10);
    // The right edge at 4.5 cuts pixel 4 in half, so its alpha is 128 * 0.5 = 64.
    c.FillRect(IColor(128, 255, 255, 255), IRECT(0.f, 0.f, 4.5f, 10.f));
    EXPECT_NEAR(Alpha(c.GetPixel(4, 1)), 64.0, 1.0);
}

TEST(Raster, RoundRectFillAndStroke) {
    IGraphics g(100, 60);
    g.FillRoundRect(kColorWhite, IRECT(10.f, 10.f, 90.f, 50.f), 10.f);
    EXPECT_EQ(Alpha(g.GetPixel(50, 30)), 255);
    EXPECT_EQ(Alpha(g.GetPixel(10, 30)), 255);
    // The corner's arc is centred on (20, 20) with radius 10. Even the nearest point of this
    // pixel, (11, 11), is about 12.7 away, so exactly 0 is expected.
    EXPECT_EQ(Alpha(g.GetPixel(10, 10)), 0);  // the corner is rounded off
    EXPECT_EQ(Alpha(g.GetPixel(9, 30)), 0);
    // Area: 80 x 40 minus the four corners (4 - pi) r^2.
    double area = 0.0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) area += Alpha(g.GetPixel(x, y)) / 255.0;
    // 3200 - 0.858 * 100 is about 3114.2; a plain rectangle would miss the tolerance by far.
    EXPECT_NEAR(area, 80.0 * 40.0 - (4.0 - kPi) * 100.0, 1.0);

    IGraphics s(100, 60);
    // The stroke is centred on the outline: 2 wide around y = 10 it fills rows 9 and 10 completely
    // and leaves row 11 empty.
    s.DrawRoundRect(kColorWhite, IRECT(10.f, 10.f, 90.f, 50.f), 8.f, 2.f);
    EXPECT_EQ(Alpha(s.GetPixel(50, 30)), 0);  // hollow
    EXPECT_EQ(Alpha(s.GetPixel(50, 9)), 255);
    EXPECT_EQ(Alpha(s.GetPixel(50, 10)), 255);
    EXPECT_EQ(Alpha(s.GetPixel(50, 11)), 0);
}

TEST(Raster, DesignUnitsMapToPixelsThroughDrawAndScreenScale) {
    IGraphics g(1400, 910, 1.f);
    // The larger limit comes first. A request for 3 is then held at 1.5, giving 1400 * 1.5 = 2100
    // pixels, and one for 0.1 is raised to 0.65.
    g.SetScaleConstraints(1.5f, 0.65f);
    g.Resize(1400, 910, 3.f);
    EXPECT_FLOAT_EQ(g.GetDrawScale(), 1.5f);
    EXPECT_EQ(g.PixelWidth(), 2100);
    EXPECT_EQ(g.PixelHeight(), 1365);
    g.Resize(1400, 910, 0.1f);
    EXPECT_FLOAT_EQ(g.GetDrawScale(), 0.65f);
    EXPECT_EQ(g.PixelWidth(), 910);
    // 910 * 0.65 is 591.5, so the size must not be truncated.
    EXPECT_EQ(g.PixelHeight(), 592);
    // The screen scale multiplies the draw scale, 0.65 * 2 = 1.3, and resizes the buffer at once:
    // 1400 * 1.3 = 1820.
    g.SetScreenScale(2.f);
    EXPECT_EQ(g.PixelWidth(), 1820);
    EXPECT_FLOAT_EQ(g.GetTotalScale(), 1.3f);
    // Resizing replaces the draw scale only. The screen scale of 2 stays, so the width is 1400 * 1
    // * 2 = 2800, and the 10-unit square below covers pixels 0 to 19.
    g.Resize(1400, 910, 1.f);
    EXPECT_EQ(g.PixelWidth(), 2800);
    g.FillRect(kColorWhite, IRECT(0.f, 0.f, 10.f, 10.f));
    const InkBox b = FindInk(g);
    EXPECT_EQ(b.x1, 19);
    EXPECT_EQ(b.y1, 19);
}

TEST(Raster, BitmapSourceOffsetAndFitting) {
    // 4 x 4 opaque image whose pixel (x, y) has red = 10 x, green = 10 y.
    std::vector<uint8_t> px(4 * 4 * 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            px[(y * 4 + x) * 3 + 0] = static_cast<uint8_t>(10 * x);
            px[(y * 4 + x) * 3 + 1] = static_cast<uint8_t>(10 * y);
            px[(y * 4 + x) * 3 + 2] = 0;
        }
    const IBitmap bmp(MakeAPIBitmap(4, 4, 3, px.data()));
    IGraphics g(20, 20);
    // The last two arguments are the source pixel shown at the rectangle's top left. Destination
    // (10, 10) shows source (1, 2), red 10 and green 20, and (11, 11) shows (2, 3).
    g.DrawBitmap(bmp, IRECT(10.f, 10.f, 12.f, 12.f), 1, 2);
    EXPECT_EQ(Red(g.GetPixel(10, 10)), 10);
    EXPECT_EQ(Green(g.GetPixel(10, 10)), 20);
    EXPECT_EQ(Red(g.GetPixel(11, 11)), 20);
    EXPECT_EQ(Green(g.GetPixel(11, 11)), 30);
    EXPECT_EQ(Alpha(g.GetPixel(12, 12)), 0);
    EXPECT_EQ(Alpha(g.GetPixel(9, 10)), 0);
    // A rectangle reaching past the image draws only the image's part.
    IGraphics h(20, 20);
    // From source (2, 2) only 2 x 2 pixels of the image remain, so the ink must end at 1 and
    // neither repeat nor stretch.
    h.DrawBitmap(bmp, IRECT(0.f, 0.f, 10.f, 10.f), 2, 2);
    const InkBox b = FindInk(h);
    EXPECT_EQ(b.x1, 1);
    EXPECT_EQ(b.y1, 1);
}

TEST(Raster, StrongReductionIsAreaFilteredNotAliased) {
    // A one-pixel checkerboard reduced 10:1 must come out as an even grey, not black or white dots.
    const int n = 200;
    std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint8_t v = ((x + y) & 1) ? 255 : 0;
            uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    const IBitmap bmp(MakeAPIBitmap(n, n, 4, px.data()));
    // 20 is the even 10:1 case; 13.7 and 66 give ratios of about 14.6 and 3.03, where target
    // pixels do not line up with whole source pixels.
    for (float size : {20.f, 13.7f, 66.f}) {
        IGraphics g(80, 80);
        g.DrawFittedBitmap(bmp, IRECT(3.f, 3.f, 3.f + size, 3.f + size));
        // Leaves out the border, which a fractional size covers only in part. For 13.7 the right
        // edge is at 16.7, last is 15 and columns 4 to 14 are checked.
        const int last = static_cast<int>(std::floor(3.f + size)) - 1;
        for (int y = 4; y < last; ++y)
            for (int x = 4; x < last; ++x) {
                // Point sampling would give 0 or 255 here; a plain box would leave a +/-11 % moire at 66.
                EXPECT_NEAR(Red(g.GetPixel(x, y)), 127.5, 6.0) << size << " at " << x << "," << y;
                EXPECT_EQ(Alpha(g.GetPixel(x, y)), 255);
            }
    }
    // The resampled copy is cached per target size: redrawing does not add a cache entry.
    IGraphics g(80, 80);
    g.DrawFittedBitmap(bmp, IRECT(0.f, 0.f, 66.f, 66.f));
    // Counted after a first draw at this size, so the entry already exists. The cache belongs to
    // the bitmap, not to the surface it is drawn on.
    const size_t cached = bmp.GetAPIBitmap()->CachedTileCount();
    g.DrawFittedBitmap(bmp, IRECT(0.f, 0.f, 66.f, 66.f));
    EXPECT_EQ(bmp.GetAPIBitmap()->CachedTileCount(), cached);
}

TEST(Raster, FittedBitmapEdgesAreAntiAliased) {
    std::vector<uint8_t> white(8 * 8 * 4, 255);
    const IBitmap bmp(MakeAPIBitmap(8, 8, 4, white.data()));
    IGraphics g(20, 20);
    // The left edge at 2.5 covers half of pixel 2, alpha 127.5, and the right edge at 10.25 a
    // quarter of pixel 10, alpha 63.75.
    g.DrawFittedBitmap(bmp, IRECT(2.5f, 2.f, 10.25f, 10.f));
    EXPECT_NEAR(Alpha(g.GetPixel(2, 5)), 127.5, 1.0);
    EXPECT_EQ(Alpha(g.GetPixel(3, 5)), 255);
    EXPECT_NEAR(Alpha(g.GetPixel(10, 5)), 63.75, 1.0);
    EXPECT_EQ(Alpha(g.GetPixel(11, 5)), 0);
}

TEST(Raster, LargeFillsAreBandedAndComplete) {
    IGraphics g(1400, 910, 1.5f);
    g.SetScreenScale(2.f);
    g.FillRect(kColorWhite, IRECT(0.f, 0.f, 1400.f, 910.f));
    EXPECT_EQ(g.PixelWidth(), 4200);
    // The surface is 4200 x 2730, over 11 million pixels, so only a grid is read. The strides are
    // primes, which keeps the samples from falling into step with a regular band height.
    for (int y = 0; y < g.PixelHeight(); y += 97)
        for (int x = 0; x < g.PixelWidth(); x += 101) ASSERT_EQ(Alpha(g.GetPixel(x, y)), 255);
}

// Thick lines take a shorter way through the rasteriser than paths: it must give the same pixels.
TEST(Raster, QuadFillEqualsPathFill) {
    namespace r = iplug::igraphics::raster;
    constexpr int kW = 120, kH = 90;
    std::vector<uint32_t> viaQuad(kW * kH), viaPath(kW * kH);
    // Both buffers start from the same varied opaque pattern, so the blending is compared over
    // many backgrounds and not just over blank pixels.
    for (size_t i = 0; i < viaQuad.size(); ++i)
        viaQuad[i] = viaPath[i] = r::PremultiplyColor(255, 20 + i % 200, i % 97, 60);
    const r::Canvas quadCanvas{viaQuad.data(), kW, kH, kW}, pathCanvas{viaPath.data(), kW, kH, kW};
    // Each table is built from the same premultiplied colour as the paint that uses it below, and
    // the two must stay in step. The paint with a null table exercises drawing without one.
    const r::CoverageColors opaqueTable(r::PremultiplyColor(255, 237, 226, 207));
    const r::CoverageColors translucentTable(r::PremultiplyColor(160, 255, 181, 41));
    struct Paint {
        uint32_t color;
        const r::CoverageColors* table;
    };
    const Paint paints[] = {{r::PremultiplyColor(255, 237, 226, 207), &opaqueTable},
                            {r::PremultiplyColor(255, 159, 189, 172), nullptr},
                            {r::PremultiplyColor(160, 255, 181, 41), &translucentTable}};
    // Inside the clip, across each of its sides, wider than a narrow box, and without area.
    const r::PixelRect clips[] = {{0, 0, kW, kH}, {13, 9, 101, 77}};
    // Kept across all lines on purpose: anything a rasteriser carries over from one shape would
    // show up as a difference in a later one.
    r::Rasterizer quadRaster, pathRaster;
    r::Path path;
    uint32_t seed = 12345u;
    // A fixed seed makes every run draw the same lines, so a failing index can be reproduced.
    // Unsigned overflow wraps by definition, and the top 24 bits are scaled to the range from 0 to
    // the given limit.
    const auto next = [&seed](float range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * range;
    };
    for (int i = 0; i < 3000; ++i) {
        const Paint& paint = paints[i % 3];
        // Paint changes with each line and clip with every third, so six lines in a row go through
        // all six pairs.
        const r::PixelRect& clip = clips[(i / 3) % 2];
        // Starting points run from -5 to about 125 and 95, beyond the 120 x 90 canvas on each
        // side.
        const float x0 = next(130.f) - 5.f, y0 = next(100.f) - 5.f;
        const float reach = (i % 10 == 0) ? 60.f : 6.f;
        const float x1 = x0 + next(2.f * reach) - reach, y1 = (i % 17 == 0) ? y0 : y0 + next(2.f * reach) - reach;
        r::Point quad[4];
        // A line that yields no quad is skipped for both buffers, so they stay comparable.
        if (!r::StrokeLineQuad(r::Affine{}, x0, y0, x1, y1, 0.5f + next(8.f), quad)) continue;
        r::SolidSink quadSink(quadCanvas, paint.color, paint.table), pathSink(pathCanvas, paint.color, paint.table);
        quadRaster.FillQuad(quad, clip, quadSink);
        path.Clear();
        path.MoveTo(quad[0]);
        for (int k = 1; k < 4; ++k) path.LineTo(quad[k]);
        pathRaster.Fill(path, clip, pathSink);
        // The buffers are never cleared, so a mismatch would persist in all later comparisons.
        // Stopping at the first one names the line that caused it.
        ASSERT_EQ(viaQuad, viaPath) << "line " << i << " from " << x0 << "," << y0 << " to " << x1 << "," << y1;
    }
}

TEST(Raster, DegenerateInputDrawsNothing) {
    // Each call lacks a drawable area in its own way: no length, no thickness, no radius, a centre
    // that is not a number, no width, no image. They share one surface, so a single check covers
    // them all.
    IGraphics g(20, 20);
    g.DrawLine(kColorWhite, 5.f, 5.f, 5.f, 5.f, 3.f);
    g.DrawLine(kColorWhite, 5.f, 5.f, 15.f, 5.f, 0.f);
    g.FillCircle(kColorWhite, 10.f, 10.f, 0.f);
    g.FillCircle(kColorWhite, NAN, 10.f, 5.f);
    g.FillRect(kColorWhite, IRECT(5.f, 5.f, 5.f, 15.f));
    g.DrawFittedBitmap(IBitmap(), IRECT(0.f, 0.f, 10.f, 10.f));
    EXPECT_TRUE(FindInk(g).Empty());
}

TEST(Raster, OffscreenBufferWritesPng) {
    IGraphics g(30, 20);
    g.FillRect(IColor(255, 10, 200, 30), IRECT(0.f, 0.f, 15.f, 20.f));
    g.FillRect(IColor(128, 255, 0, 0), IRECT(15.f, 0.f, 30.f, 20.f));
    const std::string path = ::testing::TempDir() + "orvane-offscreen.png";
    ASSERT_TRUE(WriteCanvasPNG(path.c_str(), g.GetCanvas()));
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    DecodedImage img;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), img));
    EXPECT_EQ(img.w, 30);
    EXPECT_EQ(img.h, 20);
    EXPECT_EQ(img.channels, 4);
    // Column 2 of row 5, in the opaque left half; a row is 30 pixels of 4 bytes.
    const uint8_t* left = &img.rgba[(5 * 30 + 2) * 4];
    EXPECT_EQ(left[0], 10);
    EXPECT_EQ(left[1], 200);
    EXPECT_EQ(left[2], 30);
    EXPECT_EQ(left[3], 255);
    const uint8_t* right = &img.rgba[(5 * 30 + 20) * 4];
    // The canvas holds red multiplied by alpha, 128 at alpha 128, while PNG stores straight
    // colour, so writing has to divide it back to 255.
    EXPECT_EQ(right[0], 255);  // un-premultiplied
    EXPECT_EQ(right[3], 128);
}
