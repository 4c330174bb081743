// Button and Delta: which plate and caption colour they show, and what presses do.
#include "control_fixture.h"

using namespace orvane_test;

namespace {

// A synthetic atlas whose four plates are flat colours far from the caption colours.
const IColor kPlateColours[4] = {{255, 200, 0, 0}, {255, 0, 200, 0}, {255, 0, 0, 200}, {255, 0, 200, 200}};
// These values index both kPlateColours and the cells of SyntheticAtlas, so the order here, the
// colours and the cell corners have to change together.
enum EPlate { kOff, kOffHover, kOn, kOnHover };

// Builds the atlas in memory. The buffer starts zeroed, so whatever lies outside the four cells
// stays transparent, and a plate cut from the wrong place would not match a plate colour.
IBitmap SyntheticAtlas() {
    const int w = 1774, h = 887;
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
    // Top left corners in EPlate order: the lit plates lie below the unlit ones, the pointer-over
    // plates 887 pixels to the right of the plain ones.
    const int cells[4][2] = {{15, 188}, {902, 188}, {15, 478}, {902, 478}};
    for (int c = 0; c < 4; ++c)
        for (int y = cells[c][1]; y < cells[c][1] + kAtlasCellHeight; ++y)
            for (int x = cells[c][0]; x < cells[c][0] + kAtlasCellWidth; ++x) {
                // Four bytes per pixel, row by row. The cast comes before the product, so the
                // offset is computed in size_t: pixel (15, 188) starts at (188 * 1774 + 15) * 4 =
                // 1334108.
                uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(kPlateColours[c].R);
                p[1] = static_cast<uint8_t>(kPlateColours[c].G);
                p[2] = static_cast<uint8_t>(kPlateColours[c].B);
                p[3] = 255;
            }
    return IBitmap(iplug::igraphics::MakeAPIBitmap(w, h, 4, px.data()));
}

// Count of pixels inside a rectangle close to a colour.
int CountColour(const IGraphics& g, const IRECT& r, const IColor& c) {
    // Rectangles are in editor units and GetPixel takes pixels, so the edges are scaled before the
    // scan. The right and bottom edges are excluded.
    const float s = g.GetTotalScale();
    int n = 0;
    for (int y = static_cast<int>(r.T * s); y < static_cast<int>(r.B * s); ++y)
        for (int x = static_cast<int>(r.L * s); x < static_cast<int>(r.R * s); ++x)
            n += IsColour(g.GetPixel(x, y), c, 4);
    return n;
}

// The plate a control shows, read at a corner of its rectangle away from the caption.
int ShownPlate(const IGraphics& g, const IRECT& r) {
    // The probe sits a tenth across and a fifth down. For CLEAN, 148 by 64 units at (980, 41),
    // that is (994.8, 53.8).
    for (int p = 0; p < 4; ++p)
        if (PixelIs(g, r.L + 0.1f * r.W(), r.T + 0.2f * r.H(), kPlateColours[p], 2)) return p;
    // No EPlate value is -1, so a blank or wrongly cut plate fails the comparison in the caller.
    return -1;
}

// The last argument of Button decides its behaviour: 0 or 1 is the mode that the button selects,
// and -1 makes it a toggle. CLEAN and GLUE share kMode and so form the radio pair.
struct ButtonFixture : EditorFixture {
    ButtonFixture() {
        atlas = SyntheticAtlas();
        clean = Attach(new Button(atlas, IRECT(980, 41, 1128, 105), kMode, "CLEAN", 0));
        glue = Attach(new Button(atlas, IRECT(1140, 41, 1288, 105), kMode, "GLUE", 1));
        active = Attach(new Button(atlas, IRECT(77, 814, 295, 872), kActive, "ACTIVE", -1));
        levelMatch = Attach(new Button(atlas, IRECT(1083, 814, 1323, 872), kLevelMatch, "LEVEL MATCH", -1));
    }
    void Click(const Button* b) {
        const IRECT r = b->GetRECT();
        g->OnMouseDown(r.MW(), r.MH(), Left());
        g->OnMouseUp(r.MW(), r.MH(), Left());
    }
    // Replays the order of events of a real double click: a whole click, then the double-click
    // event in place of the second press, then its release. A toggle therefore acts twice.
    void DoubleClick(const Button* b) {
        const IRECT r = b->GetRECT();
        Click(b);
        g->OnMouseDblClick(r.MW(), r.MH(), Left());
        g->OnMouseUp(r.MW(), r.MH(), Left());
    }

    IBitmap atlas;
    Button *clean, *glue, *active, *levelMatch;
};

// The steps run on one fixture, so each starts from the mode the previous one left. The second
// step clicks GLUE while it is already lit: a radio button must stay lit where a toggle would go
// out.
TEST(Button, RadioPairSelectsOneModeAndIsNeverBothOrNeitherLit) {
    ButtonFixture f;
    EXPECT_EQ(f.clean->GetNumStates(), 2);
    const struct {
        int click;  // 0 CLEAN, 1 GLUE
        bool dbl;
        double mode;
    } steps[] = {{1, false, 1}, {1, false, 1}, {0, false, 0}, {1, true, 1}, {0, true, 0}, {0, false, 0}};
    for (const auto& s : steps) {
        Button* b = s.click ? f.glue : f.clean;
        if (s.dbl)
            f.DoubleClick(b);
        else
            f.Click(b);
        EXPECT_DOUBLE_EQ(f.Plain(kMode), s.mode);
        // Unequal states rule out both lit and neither lit; the next check then says which of the
        // two it is.
        EXPECT_NE(f.clean->IsOn(), f.glue->IsOn());
        EXPECT_EQ(f.glue->IsOn(), s.mode == 1);
        f.Render();
        // No pointer-over event is sent in this test, so the unlit button is expected on its plain
        // plate, not on kOffHover.
        EXPECT_EQ(ShownPlate(*f.g, f.clean->GetRECT()), s.mode == 0 ? kOn : kOff);
        EXPECT_EQ(ShownPlate(*f.g, f.glue->GetRECT()), s.mode == 1 ? kOn : kOff);
    }
}

TEST(Button, ToggleFlipsOnAClickAndADoubleClickLeavesItAsItWas) {
    ButtonFixture f;
    EXPECT_DOUBLE_EQ(f.Plain(kActive), 1.0);
    f.Click(f.active);
    EXPECT_DOUBLE_EQ(f.Plain(kActive), 0.0);
    f.Click(f.active);
    EXPECT_DOUBLE_EQ(f.Plain(kActive), 1.0);
    // The double click flips twice, 1 to 0 to 1, so the value ends where it began.
    f.DoubleClick(f.active);
    EXPECT_DOUBLE_EQ(f.Plain(kActive), 1.0);
    f.Click(f.levelMatch);
    EXPECT_DOUBLE_EQ(f.Plain(kLevelMatch), 1.0);
    // LEVEL MATCH was clicked last; ACTIVE keeping its value shows that a toggle writes to its own
    // parameter alone.
    EXPECT_DOUBLE_EQ(f.Plain(kActive), 1.0);
}

// The pair 0.5 and 0.51 pins the limit: a button is lit strictly above one half. Each case has a
// new fixture, so no pointer-over state carries over.
TEST(Button, PlateAndCaptionFollowOnStateAndPointerOver) {
    const struct {
        double value;
        bool hover;
        int plate;
        bool amberCaption;
    } cases[] = {
        {0.0, false, kOff, false}, {0.0, true, kOffHover, false}, {0.5, false, kOff, false},
        {0.51, false, kOn, true},  {1.0, false, kOn, true},       {1.0, true, kOn, true},  // no pointer-over when lit
    };
    for (const auto& c : cases) {
        ButtonFixture f;
        // The value is set on the control directly, because clicks produce just 0 and 1 and could
        // not reach the limit.
        f.levelMatch->SetValue(c.value);
        const IRECT r = f.levelMatch->GetRECT();
        if (c.hover) f.g->OnMouseOver(r.MW(), r.MH(), IMouseMod());
        EXPECT_EQ(f.levelMatch->GetMouseIsOver(), c.hover);
        f.Render();
        EXPECT_EQ(ShownPlate(*f.g, r), c.plate) << "value " << c.value << " hover " << c.hover;
        // The two checks together demand exactly one caption colour. The plates are flat and
        // differ from both, so the pixels counted come from the caption.
        EXPECT_EQ(CountColour(*f.g, r, kAmber) > 0, c.amberCaption);
        EXPECT_EQ(CountColour(*f.g, r, kCream) > 0, !c.amberCaption);
    }
}

TEST(Button, PointerOverEndsWhenThePointerLeaves) {
    ButtonFixture f;
    // (1100, 840) lies inside LEVEL MATCH and (700, 500) in none of the four buttons, so the
    // second call is a move onto empty ground.
    f.g->OnMouseOver(1100, 840, IMouseMod());
    EXPECT_TRUE(f.levelMatch->GetMouseIsOver());
    f.g->OnMouseOver(700, 500, IMouseMod());
    EXPECT_FALSE(f.levelMatch->GetMouseIsOver());
    // The pointer has to enter again first, or OnMouseOut would have no state to end and the last
    // check would prove nothing.
    f.g->OnMouseOver(1100, 840, IMouseMod());
    f.g->OnMouseOut();
    EXPECT_FALSE(f.levelMatch->GetMouseIsOver());
}

// ---- Delta -------------------------------------------------------------------------------------------

struct DeltaFixture : EditorFixture {
    DeltaFixture() {
        // The callback logs each report in calls, so a test can compare the order and number of
        // reports as well as the final value.
        delta = Attach(
            new Delta(SyntheticAtlas(), IRECT(578, 814, 822, 872), [this](bool held) { calls.push_back(held); }), 101);
    }
    Delta* delta;
    std::vector<bool> calls;
};

// A left press reports true and a release reports false. In the right-button case the press
// reports nothing, yet the release still reports false, so receivers must accept a false without a
// true before it.
TEST(Delta, HeldWhileTheLeftButtonIsDownAndNeverTouchesAParameter) {
    const struct {
        const char* name;
        std::vector<char> events;  // d down, D double click, r right down, u up, m drag off the button
        std::vector<bool> calls;
        std::vector<double> valuesAfter;  // the value after each event
    } cases[] = {
        {"press and release", {'d', 'u'}, {true, false}, {1, 0}},
        {"right button", {'r', 'u'}, {false}, {0, 0}},
        {"drag off while held", {'d', 'm', 'u'}, {true, false}, {1, 1, 0}},
        {"double click", {'d', 'u', 'D', 'u'}, {true, false, true, false}, {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so calls starts empty and holds the reports of this case
        // alone.
        DeltaFixture f;
        for (size_t i = 0; i < c.events.size(); ++i) {
            switch (c.events[i]) {
                case 'd':
                    f.g->OnMouseDown(700, 840, Left());
                    break;
                case 'D':
                    f.g->OnMouseDblClick(700, 840, Left());
                    break;
                case 'r':
                    f.g->OnMouseDown(700, 840, Right());
                    break;
                case 'm':
                    // The drag goes from (700, 840) to (300, 300), well off the button, and the
                    // value must stay 1: being held depends on the mouse button, not on the
                    // pointer's position.
                    f.g->OnMouseDrag(300, 300, -400, -540, Left());
                    break;
                case 'u':
                    // The release comes outside the button in each case, so it must reach the
                    // control that took the press; otherwise Delta would stay held.
                    f.g->OnMouseUp(300, 300, IMouseMod());
                    break;
            }
            EXPECT_DOUBLE_EQ(f.delta->GetValue(), c.valuesAfter[i]) << c.name << " event " << i;
        }
        EXPECT_EQ(f.calls, c.calls) << c.name;
        // Delta reports through its callback alone: no begin, value or end may be recorded for the
        // host.
        EXPECT_TRUE(f.host.TakeChanges().empty()) << c.name;
    }
}

TEST(Delta, ShowsTheLitPlateWhileHeldAndFollowsAMirroredFlag) {
    DeltaFixture f;
    EXPECT_EQ(f.g->GetControlWithTag(101), f.delta);
    EXPECT_STREQ(f.delta->GetTooltip(), Delta::kTooltip);
    // The button is not released in this test, so the later change of plate can come only from
    // SetValue.
    f.g->OnMouseDown(700, 840, Left());
    f.Render();
    EXPECT_EQ(ShownPlate(*f.g, f.delta->GetRECT()), kOn);
    EXPECT_GT(CountColour(*f.g, f.delta->GetRECT(), kAmber), 0);
    // The plug-in cleared its flag: the idle refresh mirrors it without a mouse event.
    f.delta->SetValue(0.0);
    // Draw repaints what is marked as changed, so the control is marked before the frame is drawn.
    f.delta->SetDirty(false);
    f.g->Draw();
    EXPECT_EQ(ShownPlate(*f.g, f.delta->GetRECT()), kOff);
}

// Press and release are the events that report true and false, so both are sent to a Delta without
// a callback. The plain EditorFixture is used because DeltaFixture always supplies one.
TEST(Delta, AnEmptyCallbackIsHarmless) {
    EditorFixture f;
    f.Attach(new Delta(IBitmap(), IRECT(578, 814, 822, 872), nullptr));
    f.g->OnMouseDown(700, 840, Left());
    f.g->OnMouseUp(700, 840, Left());
}

}  // namespace
