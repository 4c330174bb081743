// Embedded resources: lookup by file name without regard to case, type from the extension,
// loading as bitmaps and font, and the artwork's pixel layout.
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/Resources.h"
#include "resources/OrvaneResources.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace iplug::igraphics;

namespace {

// The constructor registers the artwork and font while this file's statics are initialised, which
// is before gtest runs a test body, so the tests below can look resources up straight away.
struct Registered {
    Registered() { orvane_resources::RegisterEmbeddedResources(); }
};
const Registered kRegistered;

// Looks a file up by name and decodes it to RGBA. Both checks are non-fatal, so a file that is not
// found or cannot be decoded still returns an image; callers therefore assert its width and height
// before they index pixels.
DecodedImage DecodeResource(const char* name) {
    DecodedImage img;
    const ResourceData res = FindResourceByFileName(name);
    EXPECT_TRUE(res) << name;
    if (res) {
        EXPECT_TRUE(DecodeImage(res.data, res.size, img)) << name;
    }
    return img;
}

// Pixels lie row by row, four bytes each with alpha last, also when the source has only three
// channels. In the 1254 wide knob, pixel (618, 1) has its alpha at (1 * 1254 + 618) * 4 + 3 =
// 7491. Coordinates are not checked against the image.
int AlphaAt(const DecodedImage& img, int x, int y) {
    return img.rgba[(static_cast<size_t>(y) * img.w + x) * 4 + 3];
}

// Averages brightness over the columns x0 to x1 - 1 and rows y0 to y1 - 1, ignoring alpha. The
// three weights add up to 1, so the result stays within 0 to 255. The area is the divisor, so the
// rectangle must not be empty.
double MeanLuma(const DecodedImage& img, int x0, int y0, int x1, int y1) {
    double s = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.w + x) * 4];
            s += 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
        }
    return s / (static_cast<double>(x1 - x0) * (y1 - y0));
}

}  // namespace

// The type is the extension in capitals without its dot, and empty when there is none. The name is
// the whole file name in capitals, extension included.
TEST(Resources, NamesFollowTheFileName) {
    EXPECT_EQ(ResourceTypeForFileName("knob-face-relic-v1.png"), "PNG");
    EXPECT_EQ(ResourceTypeForFileName("Roboto-Regular.ttf"), "TTF");
    EXPECT_EQ(ResourceTypeForFileName("noextension"), "");
    EXPECT_EQ(ResourceNameForFileName("orvane-background-relic-v2.png"), "ORVANE-BACKGROUND-RELIC-V2.PNG");
}

TEST(Resources, LookupIgnoresCase) {
    const char* groups[][3] = {
        {"orvane-background-relic-v2.png", "ORVANE-BACKGROUND-RELIC-V2.PNG", "Orvane-Background-Relic-V2.Png"},
        {"knob-face-relic-v1.png", "KNOB-FACE-RELIC-V1.PNG", "Knob-Face-Relic-v1.PNG"},
        {"button-states-relic-v1.png", "BUTTON-STATES-RELIC-V1.PNG", "button-STATES-relic-V1.png"},
        {"Roboto-Regular.ttf", "ROBOTO-REGULAR.TTF", "roboto-regular.ttf"}};
    for (const auto& g : groups) {
        const ResourceData a = FindResourceByFileName(g[0]);
        // Fatal, because the other spellings are compared with this result: if it were null,
        // lookups that all fail would compare equal and pass.
        ASSERT_TRUE(a) << g[0];
        // Rules out an entry that exists but holds next to nothing.
        EXPECT_GT(a.size, 1000u);
        for (int i = 1; i < 3; ++i) {
            const ResourceData b = FindResourceByFileName(g[i]);
            // Equal pointers, not just equal contents: each spelling leads to the same registered
            // bytes.
            EXPECT_EQ(b.data, a.data) << g[i];
            EXPECT_EQ(b.size, a.size) << g[i];
        }
    }
}

TEST(Resources, TypeComesFromTheExtension) {
    // Static storage, so the bytes outlive this test, as the entry registered for them may.
    static const unsigned char kBytes[] = {1, 2, 3, 4};
    // The type is given in small letters here and the name is looked up in capitals below, so both
    // parts are matched without regard to case.
    RegisterEmbeddedResource("bin", "test-blob.bin", kBytes, sizeof(kBytes));
    EXPECT_TRUE(FindResourceByFileName("TEST-BLOB.BIN"));
    // The stem alone is not enough. Another extension or none finds nothing, and the same holds
    // for real artwork asked for as a font.
    EXPECT_FALSE(FindResourceByFileName("test-blob.png"));
    EXPECT_FALSE(FindResourceByFileName("test-blob"));
    EXPECT_FALSE(FindResourceByFileName("knob-face-relic-v1.ttf"));
    EXPECT_FALSE(FindResourceByFileName(""));
    // Null is accepted input and gives an empty result, just as the empty string does.
    EXPECT_FALSE(FindResourceByFileName(nullptr));
}

TEST(Resources, BitmapsLoadByNameAndMissingOnesAreInvalid) {
    IGraphics g(1400, 910);
    const IBitmap bg = g.LoadBitmap("orvane-background-relic-v2.png");
    const IBitmap knob = g.LoadBitmap("knob-face-relic-v1.png");
    // Asked for in capitals, so the case rule is also exercised through LoadBitmap.
    const IBitmap atlas = g.LoadBitmap("BUTTON-STATES-RELIC-V1.PNG");
    ASSERT_TRUE(bg.IsValid());
    ASSERT_TRUE(knob.IsValid());
    ASSERT_TRUE(atlas.IsValid());
    EXPECT_EQ(bg.W(), 1556);
    EXPECT_EQ(bg.H(), 1011);
    EXPECT_EQ(knob.W(), 1254);
    EXPECT_EQ(knob.H(), 1254);
    EXPECT_EQ(atlas.W(), 1774);
    EXPECT_EQ(atlas.H(), 887);
    // The background is a plain RGB image, while the knob needs alpha for its round edge and
    // shadow.
    EXPECT_FALSE(bg.GetAPIBitmap()->HasAlpha());
    EXPECT_TRUE(knob.GetAPIBitmap()->HasAlpha());
    // Copies and reloads share the decoded image.
    const IBitmap copy = knob;
    EXPECT_EQ(copy.GetAPIBitmap(), knob.GetAPIBitmap());
    // A second load by the same name returns the same decoded image rather than decoding again,
    // which matters for artwork of this size.
    EXPECT_EQ(g.LoadBitmap("knob-face-relic-v1.png").GetAPIBitmap(), knob.GetAPIBitmap());

    const IBitmap missing = g.LoadBitmap("no-such-artwork.png");
    EXPECT_FALSE(missing.IsValid());
    // An invalid bitmap reports a width of 0, so code that lays out by size meets an empty
    // picture.
    EXPECT_EQ(missing.W(), 0);
    // No pixels are checked after these two draws. The test passes when drawing an invalid bitmap
    // simply returns.
    g.DrawBitmap(missing, IRECT(0.f, 0.f, 100.f, 100.f), 0, 0);
    g.DrawFittedBitmap(missing, IRECT(0.f, 0.f, 100.f, 100.f));
    EXPECT_FALSE(g.LoadBitmap("").IsValid());
    EXPECT_FALSE(g.LoadBitmap(nullptr).IsValid());
}

TEST(Resources, ScreenScaleTwoFallsBackToTheSingleImage) {
    IGraphics g(1400, 910);
    g.SetScreenScale(2.f);
    const IBitmap knob = g.LoadBitmap("knob-face-relic-v1.png");
    ASSERT_TRUE(knob.IsValid());
    // The width stays in source pixels; the screen scale does not halve it.
    EXPECT_EQ(knob.W(), 1254);
    // A 66 by 66 square with its middle at 133. At scale 2 that point is pixel 266, where the
    // opaque disc must have been drawn.
    g.DrawFittedBitmap(knob, IRECT(100.f, 100.f, 166.f, 166.f));
    EXPECT_GT(g.GetPixel(2 * 133, 2 * 133) >> 24, 250u);
}

TEST(Resources, FontRegistersUnderAnId) {
    IGraphics g(100, 100);
    EXPECT_TRUE(g.LoadFont("OrvaneFont", "Roboto-Regular.ttf"));
    // One font file may be registered under several ids, and its name ignores case as well.
    EXPECT_TRUE(g.LoadFont("Again", "ROBOTO-REGULAR.TTF"));
    const FontFace* f = g.GetFont("OrvaneFont");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->UnitsPerEm(), 2048);
    // An unknown id gives null, not a fallback face.
    EXPECT_EQ(g.GetFont("Unknown"), nullptr);
}

TEST(Artwork, BackgroundLayout) {
    const DecodedImage img = DecodeResource("orvane-background-relic-v2.png");
    // Fatal, since the samples below use fixed coordinates up to column 1489 and row 901 and would
    // read outside a smaller image.
    ASSERT_EQ(img.w, 1556);
    ASSERT_EQ(img.h, 1011);
    EXPECT_EQ(img.channels, 3);  // RGB, no alpha
    // The recessed display window (rows 140..405, columns 37..1509) is black against the plate.
    const double window = MeanLuma(img, 60, 165, 1490, 385);
    const double plate = MeanLuma(img, 100, 440, 1450, 820);
    // Two limits: dark in absolute terms, and less than half as bright as the plate, so an image
    // that is dark all over does not pass.
    EXPECT_LT(window, 20.0);
    EXPECT_LT(window, 0.45 * plate);
    // Its edges sit where the layout expects them.
    EXPECT_LT(MeanLuma(img, 300, 150, 1200, 152), 0.6 * MeanLuma(img, 300, 120, 1200, 130));
    // The bottom edge at row 405: rows 395 to 399 just inside the window against rows 420 to 429
    // on the plate below it.
    EXPECT_LT(MeanLuma(img, 300, 395, 1200, 400), 0.6 * MeanLuma(img, 300, 420, 1200, 430));
    // The divider groove at row 889 (design row 800), below the small knobs' values.
    const double groove = MeanLuma(img, 100, 889, 1450, 890);
    // The single groove row is compared with five-row strips on both sides, which tells a line
    // from a step between a bright and a dark area.
    EXPECT_LT(groove, 0.5 * MeanLuma(img, 100, 874, 1450, 879));
    EXPECT_LT(groove, 0.5 * MeanLuma(img, 100, 897, 1450, 902));
}

TEST(Artwork, KnobFaceLayout) {
    const DecodedImage img = DecodeResource("knob-face-relic-v1.png");
    ASSERT_EQ(img.w, 1254);
    ASSERT_EQ(img.h, 1254);
    EXPECT_EQ(img.channels, 4);
    // Corners and everything beyond the disc and its shadow are fully transparent.
    EXPECT_EQ(AlphaAt(img, 0, 0), 0);
    EXPECT_EQ(AlphaAt(img, 1253, 0), 0);
    EXPECT_EQ(AlphaAt(img, 0, 1253), 0);
    EXPECT_EQ(AlphaAt(img, 1253, 1253), 0);
    for (int y = 0; y < 1254; ++y)
        for (int x = 0; x < 1254; ++x) {
            // Distance is measured from pixel centres, hence the 0.5. The middle 618.5 follows
            // from the disc's columns 66 to 1170: (66 + 1171) / 2.
            const double dx = x + 0.5 - 618.5, dy = y + 0.5 - 618.5;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Between the radii 551 and 575 nothing is asserted, which leaves room for the
            // smoothed edge and the shadow. The row limits cut that band off above and below.
            if (y > 1190 || y < 60 || d > 575.0) {
                // Fatal, so that a wrong image stops at its first bad pixel instead of reporting
                // up to 1.5 million of them.
                ASSERT_EQ(AlphaAt(img, x, y), 0) << x << "," << y;
            }
            if (d < 551.0) {
                ASSERT_EQ(AlphaAt(img, x, y), 255) << x << "," << y;
            }
        }
    // The opaque disc spans columns and rows 66 to 1170; a soft shadow reaches below it.
    for (int x = 66; x <= 1170; ++x) EXPECT_EQ(AlphaAt(img, x, 618), 255);
    for (int y = 66; y <= 1170; ++y) EXPECT_EQ(AlphaAt(img, 618, y), 255);
    // One column outside the disc on either side is at most partly covered, which pins the span to
    // exactly 66 to 1170.
    EXPECT_LT(AlphaAt(img, 65, 618), 255);
    EXPECT_LT(AlphaAt(img, 1171, 618), 255);
    EXPECT_LT(AlphaAt(img, 618, 65), 128);
    // Row 1180 lies ten rows below the disc, inside the shadow: visible but not opaque. By row
    // 1191 the shadow has ended.
    EXPECT_GT(AlphaAt(img, 618, 1180), 0);
    EXPECT_LT(AlphaAt(img, 618, 1180), 255);
    EXPECT_EQ(AlphaAt(img, 618, 1191), 0);
}

TEST(Artwork, ButtonAtlasLayout) {
    const DecodedImage img = DecodeResource("button-states-relic-v1.png");
    ASSERT_EQ(img.w, 1774);
    ASSERT_EQ(img.h, 887);
    EXPECT_EQ(img.channels, 4);
    // Top left corners of the four cells, each 857 by 235. The first covers columns 15 to 871 and
    // rows 188 to 422. Cell 1 is the pointer-over state of cell 0, and cells 2 and 3 are lit.
    const int cells[4][2] = {{15, 188}, {902, 188}, {15, 478}, {902, 478}};
    auto inCell = [&](int x, int y) {
        for (const auto& c : cells)
            if (x >= c[0] && x < c[0] + 857 && y >= c[1] && y < c[1] + 235) return true;
        return false;
    };
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            if (!inCell(x, y)) {
                // Pixels outside the cells must be fully transparent, so that smoothing at a
                // cell's border cannot pick up colour from a neighbour.
                ASSERT_EQ(AlphaAt(img, x, y), 0) << x << "," << y;
            }
    for (const auto& c : cells) {
        // The bounds start beyond each possible coordinate. A cell without visible pixels leaves
        // them there and fails the comparisons below.
        int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
        for (int y = c[1]; y < c[1] + 235; ++y)
            for (int x = c[0]; x < c[0] + 857; ++x)
                if (AlphaAt(img, x, y) > 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        // The opaque plate: columns 19..868 and rows 190..419 for the first cell, the same offsets elsewhere.
        EXPECT_EQ(x0, c[0] + 4);
        // With the left edge at offset 4 this makes the plate 853 - 4 + 1 = 850 columns wide, and
        // the row offsets 2 and 231 make it 230 high.
        EXPECT_EQ(x1, c[0] + 853);
        EXPECT_EQ(y0, c[1] + 2);
        EXPECT_EQ(y1, c[1] + 231);
        // The cell's middle pixel: (857 - 1) / 2 = 428 and (235 - 1) / 2 = 117. The next two lines
        // probe near both ends at the same height.
        EXPECT_EQ(AlphaAt(img, c[0] + 428, c[1] + 117), 255);
        EXPECT_EQ(AlphaAt(img, c[0] + 10, c[1] + 117), 255);
        EXPECT_EQ(AlphaAt(img, c[0] + 847, c[1] + 117), 255);
    }
    // Pointer-over plates are brighter; lit plates carry amber (red above blue) around their inner outline.
    auto meanLuma = [&](int cell) {
        // Insets the cell by 30 pixels on each side (827 = 857 - 30, 205 = 235 - 30), so the
        // transparent margin does not dilute the mean.
        return MeanLuma(img, cells[cell][0] + 30, cells[cell][1] + 30, cells[cell][0] + 827, cells[cell][1] + 205);
    };
    EXPECT_GT(meanLuma(1), 1.1 * meanLuma(0));
    auto warmth = [&](int cell) {
        // Samples one pixel, in the middle column 19 rows below the cell's top. Red minus blue is
        // 0 for a neutral grey and grows as the colour turns amber.
        const uint8_t* p = &img.rgba[(static_cast<size_t>(cells[cell][1] + 19) * img.w + cells[cell][0] + 428) * 4];
        return static_cast<int>(p[0]) - static_cast<int>(p[2]);
    };
    EXPECT_GT(warmth(2), 70);
    EXPECT_GT(warmth(3), 70);
    // The gap between 40 for the unlit plate and 70 for the lit ones keeps the two states clearly
    // apart.
    EXPECT_LT(warmth(0), 40);
}
