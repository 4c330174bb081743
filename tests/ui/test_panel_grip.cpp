// Panel and resize grip: the backdrop lets the mouse through; the grip scales the interface.
#include "control_fixture.h"

using namespace orvane_test;
using iplug::igraphics::ECursor;

namespace {

struct FrameFixture : EditorFixture {
    explicit FrameFixture(float scale = 1.f) : EditorFixture(scale) {
        panel = Attach(new Panel(PlainBitmap(16, 16, 40, 40, 40, 255), IRECT(0, 0, 1400, 910)));
        button = Attach(new Button(PlainBitmap(1774, 887), IRECT(77, 814, 295, 872), kActive, "ACTIVE", -1));
        grip = new ResizeGrip(g->Width(), g->Height());
        // Checked before attachment, when the grip is still a 24-unit square one unit inside the
        // corner; attaching replaces this with a 26-unit square flush with it.
        EXPECT_EQ(grip->GetRECT(), IRECT(1375, 885, 1399, 909));
        g->AttachCornerResizer(grip);
    }
    Panel* panel;
    Button* button;
    ResizeGrip* grip;
};

TEST(Panel, DrawsBackgroundScrewsAndTitlesAndLetsTheMouseThrough) {
    FrameFixture f;
    f.Render();
    EXPECT_TRUE(PixelIs(*f.g, 700, 500, IColor(255, 40, 40, 40), 0));            // background
    EXPECT_TRUE(PixelIs(*f.g, 44 - 14, 50, IColor(255, 76, 57, 38), 2));         // screw centre disc
    EXPECT_TRUE(PixelIs(*f.g, 1352 + 27.5f, 860, IColor(255, 30, 24, 18), 10));  // screw rim
    EXPECT_TRUE(f.panel->GetIgnoreMouse());
    // The panel covers this point but ignores the mouse, so the search finds no control, while the
    // button on top of the panel is still found.
    EXPECT_EQ(f.g->GetMouseControl(700, 500), nullptr);
    EXPECT_EQ(f.g->GetMouseControl(100, 840), f.button);
    f.g->OnMouseDown(700, 500, Left());
    f.g->OnMouseUp(700, 500, Left());
    EXPECT_TRUE(f.host.TakeChanges().empty());
}

TEST(ResizeGrip, StrokesSitInTheCornerAndTurnAmberWithTheDiagonalCursorOnHover) {
    FrameFixture f;
    EXPECT_EQ(f.grip->GetRECT(), IRECT(1374, 884, 1400, 910));  // fixed for scale 1 on attach
    EXPECT_STREQ(f.grip->GetTooltip(), ResizeGrip::kTooltip);
    // A cursor set beforehand shows that leaving the grip restores what was there, not some
    // default.
    f.g->SetMouseCursor(ECursor::IBEAM);
    // Pixels on the strokes, which run from (1391, 907) to (1397, 901), (1386, 907) to (1397, 896) and
    // (1381, 907) to (1397, 891) once attachment fixed the grip to (1374, 884, 1400, 910).
    const float mids[][2] = {{1394, 903}, {1391, 901}, {1389, 898}};
    f.Render();
    for (const auto& m : mids) EXPECT_TRUE(PixelIs(*f.g, m[0], m[1], kMuted, 40));
    f.g->OnMouseOver(1395, 905, IMouseMod());
    EXPECT_TRUE(f.grip->GetMouseIsOver());
    EXPECT_EQ(f.g->GetMouseCursor(), ECursor::SIZENWSE);
    EXPECT_STREQ(f.g->GetTooltip(), ResizeGrip::kTooltip);
    f.g->Draw();
    for (const auto& m : mids) EXPECT_TRUE(PixelIs(*f.g, m[0], m[1], kAmber, 40));
    // This point lies on the panel, which ignores the mouse, so the hover must end even though no
    // other control takes it over.
    f.g->OnMouseOver(700, 500, IMouseMod());
    EXPECT_FALSE(f.grip->GetMouseIsOver());
    EXPECT_EQ(f.g->GetMouseCursor(), ECursor::IBEAM);
}

TEST(ResizeGrip, KeepsItsOnScreenSizeAtEveryScale) {
    // The side in design units is 26 / scale, so it covers 26 pixels on screen: 26 / 0.65 = 40 and
    // 40 * 0.65 = 26. The right and bottom edges stay pinned to the corner.
    const struct {
        float scale;
        float side;
    } cases[] = {{0.65f, 40.f}, {1.f, 26.f}, {1.5f, 17.3333f}};
    for (const auto& c : cases) {
        FrameFixture f(c.scale);
        EXPECT_NEAR(f.grip->GetRECT().L, 1400 - c.side, 1e-3);
        EXPECT_NEAR(f.grip->GetRECT().T, 910 - c.side, 1e-3);
        EXPECT_EQ(f.grip->GetRECT().R, 1400.f);
        EXPECT_EQ(f.grip->GetRECT().B, 910.f);
    }
}

TEST(ResizeGrip, DragScalesWithinTheLimitsAndDoubleClickReturnsTo100Percent) {
    // Travel counts as a share of 1400 across and 910 down, and the axis with the larger share
    // decides, whatever its sign: (140, -182) is +0.1 and -0.2, so the scale becomes 1 - 0.2 =
    // 0.8. Results are held to 0.65..1.5.
    const struct {
        float dx, dy;  // pointer travel in unscaled window units
        float scale;
    } cases[] = {{140, 0, 1.1f},        {0, 91, 1.1f},     {140, 182, 1.2f}, {-280, -182, 0.8f}, {2000, 0, 1.5f},
                 {-2000, -2000, 0.65f}, {-2000, 0, 0.65f}, {0, -91, 0.9f},   {-140, 0, 0.9f},    {140, -182, 0.8f}};
    for (const auto& c : cases) {
        FrameFixture f;
        f.g->OnMouseDown(1390, 900, Left());
        EXPECT_TRUE(f.g->IsResizing());
        // Two steps; each position is given in design units of the scale in force at that moment.
        float s = f.g->GetDrawScale();
        f.g->OnMouseDrag((1390 * 1.f + c.dx / 2) / s, (900 + c.dy / 2) / s, 0, 0, Left());
        s = f.g->GetDrawScale();
        // The whole travel counts from the press point, so 140 in two steps gives 1.1; compounding
        // the steps would give 1.05 * 1.05 = 1.1025, outside the tolerance. The deltas are passed
        // as 0, so the result must come from the positions.
        f.g->OnMouseDrag((1390 + c.dx) / s, (900 + c.dy) / s, 0, 0, Left());
        // The release happens far from the grip, so the drag must end wherever the pointer is, and
        // the grip must not stay lit.
        f.g->OnMouseUp(0, 0, Left());
        EXPECT_FALSE(f.g->IsResizing());
        EXPECT_NEAR(f.g->GetDrawScale(), c.scale, 1e-4) << c.dx << ", " << c.dy;
        // Resizing changes the draw scale and leaves the design size alone, so layout coordinates
        // stay valid.
        EXPECT_EQ(f.g->Width(), 1400);
        EXPECT_NEAR(f.grip->GetRECT().L, 1400 - 26 / c.scale, 1e-3);
        EXPECT_FALSE(f.grip->GetMouseIsOver());

        // A double click at any scale returns to 1400 x 910 at 100 %.
        const IRECT r = f.grip->GetRECT();
        // A double click arrives as press, release, double click, release. The first pair starts
        // and ends a drag without travel. The centre comes from the current rectangle because the
        // grip's size in design units depends on the scale.
        f.g->OnMouseDown(r.MW(), r.MH(), Left());
        f.g->OnMouseUp(r.MW(), r.MH(), Left());
        f.g->OnMouseDblClick(r.MW(), r.MH(), Left());
        f.g->OnMouseUp(r.MW(), r.MH(), Left());
        EXPECT_EQ(f.g->GetDrawScale(), 1.f);
        EXPECT_EQ(f.g->PixelWidth(), 1400);
        EXPECT_EQ(f.grip->GetRECT(), IRECT(1374, 884, 1400, 910));
    }
}

TEST(ResizeGrip, AsksTheHostForTheNewWindowSize) {
    FrameFixture f;
    f.g->OnMouseDown(1390, 900, Left());
    f.g->OnMouseDrag(1390 + 140, 900, 140, 0, Left());
    f.g->OnMouseDrag(-2000, -2000, 0, 0, Left());
    f.g->OnMouseUp(0, 0, Left());
    f.g->OnMouseDblClick(1395, 905, Left());
    f.g->OnMouseUp(1395, 905, Left());
    // The pixel buffer's size, rounded: 910 x 592 at the smallest scale.
    const std::vector<std::pair<int, int>> expected = {{1540, 1001}, {910, 592}, {1400, 910}};
    // Comparing the whole list also shows that presses and releases without a change of scale ask
    // for nothing. The order is that of the gestures: drag to 1.1, drag to the lower limit, double
    // click.
    EXPECT_EQ(f.host.resizeRequests, expected);
}

TEST(ResizeGrip, CursorIsRestoredAfterADragThatRescaled) {
    FrameFixture f;
    f.g->SetMouseCursor(ECursor::IBEAM);
    f.g->OnMouseOver(1395, 905, IMouseMod());
    f.g->OnMouseDown(1395, 905, Left());
    f.g->OnMouseDrag(1395 + 140, 905, 140, 0, Left());
    f.g->OnMouseUp(1395 + 140, 905, Left());
    // The rest means something only if the drag really rescaled, hence ASSERT.
    ASSERT_NEAR(f.g->GetDrawScale(), 1.1f, 1e-4);
    const IRECT r = f.grip->GetRECT();
    f.g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
    EXPECT_EQ(f.g->GetMouseCursor(), ECursor::SIZENWSE);
    // The hover began before the drag and was renewed after it. If the diagonal cursor had been
    // saved as the one to restore, it would come back here in place of the I-beam.
    f.g->OnMouseOver(700, 500, IMouseMod());
    EXPECT_EQ(f.g->GetMouseCursor(), ECursor::IBEAM);
}

TEST(ResizeGrip, IsHitBeforeTheControlsUnderIt) {
    FrameFixture f;
    // Attached after the grip and overlapping it entirely, this button would win a search that
    // goes purely by attachment order.
    auto* under = f.Attach(new Button(IBitmap(), IRECT(1300, 850, 1400, 910), kLevelMatch, "X", -1));
    EXPECT_EQ(f.g->GetMouseControl(1395, 905), f.grip);
    EXPECT_EQ(f.g->GetMouseControl(1350, 870), under);
}

// A hidden tooltip leaves nothing behind, its border included, wherever it stood.
TEST(Tooltip, HidingRestoresEveryPixelItCovered) {
    for (const float scale : {1.f, 0.65f, 1.3f}) {
        FrameFixture f(scale);
        f.Render();
        // Held by reference, so each call of the lambda below reads the canvas as it is at that
        // moment.
        const auto& canvas = f.g->GetCanvas();
        auto pixels = [&] {
            std::vector<uint32_t> all;
            // Rows are copied one at a time, width pixels each, so padding between rows cannot
            // enter the comparison.
            for (int y = 0; y < canvas.height; ++y) all.insert(all.end(), canvas.Row(y), canvas.Row(y) + canvas.width);
            return all;
        };
        const std::vector<uint32_t> before = pixels();
        // Drawn once on its own and once with everything else, as when a control under it redraws.
        f.g->ShowTooltip(Knob::kTooltip, 223.3f, 630.7f);
        // The fractional position puts the tooltip's edges between pixels, 223.3 * 0.65 = 145.145
        // for instance, where rounding could leave part of a border behind.
        f.g->Draw();
        // Without proof that the tooltip was drawn, the last comparison could pass with nothing to
        // restore.
        ASSERT_NE(pixels(), before) << "scale " << scale;
        f.Render();
        // No draw follows before the comparison, so hiding must put the pixels back by itself.
        f.g->HideTooltip();
        EXPECT_EQ(pixels(), before) << "scale " << scale;
    }
}

}  // namespace
