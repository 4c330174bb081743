// Knob: pointer and arcs where the geometry puts them, and its mouse and typed-value behaviour.
#include "control_fixture.h"

#include "framework/plug/IParam.h"

using namespace orvane_test;
using iplug::igraphics::kVkBack;
using iplug::igraphics::kVkDelete;
using iplug::igraphics::kVkEnd;
using iplug::igraphics::kVkEscape;
using iplug::igraphics::kVkHome;
using iplug::igraphics::kVkLeft;
using iplug::igraphics::kVkReturn;
using iplug::igraphics::kVkRight;

namespace {

constexpr float kPi = 3.14159265358979f;
const IColor kTrack(255, 61, 49, 30);

// Point at distance d and angle a (degrees clockwise from 12 o'clock) from a centre.
void Polar(float cx, float cy, float d, float a, float& x, float& y) {
    // Zero degrees is straight up and y grows downwards, hence sine for x and minus cosine for y.
    // At distance 10, angle 90 gives (cx + 10, cy) and angle 0 gives (cx, cy - 10).
    x = cx + d * std::sin(a * kPi / 180.f);
    y = cy - d * std::cos(a * kPi / 180.f);
}

// One knob, with its parameter's index kept in param so that the helpers work for both sizes.
struct KnobFixture : EditorFixture {
    // The threshold knob of the editor (large) or the knee knob (small), on a transparent face.
    explicit KnobFixture(bool large = true, float scale = 1.f) : EditorFixture(scale) {
        if (large)
            knob = Attach(new Knob(PlainBitmap(8, 8), 224, 516, 75, kThreshold, "THRESHOLD"));
        else
            knob = Attach(new Knob(PlainBitmap(8, 8), 190, 731, 30, kKnee, "KNEE"));
        param = large ? kThreshold : kKnee;
    }
    // Sets the parameter and then the control. Setting the parameter alone would leave the knob
    // drawing its old value, and setting the knob alone would leave Normalized reading the old
    // one.
    void SetNormalized(double v) {
        host.GetParam(param)->SetNormalized(v);
        g->SetControlValueFromDelegate(param, v);
    }
    double Normalized() { return host.GetParam(param)->GetNormalized(); }

    Knob* knob;
    int param;
};

TEST(KnobDraw, PointerShowsTheValueOverA270DegreeSweep) {
    const struct {
        double value;
        // The angle is -135 + 270 * value, so one half points straight up.
        float angle;
    } cases[] = {{0.0, -135.f}, {0.5, 0.f}, {1.0, 135.f}};
    for (float scale : {0.65f, 1.f, 1.5f})
        for (const auto& c : cases) {
            KnobFixture f(true, scale);
            f.SetNormalized(c.value);
            f.Render();
            // Middle of the pointer line, 0.795 (r - 7) from the centre.
            for (const auto& other : cases) {
                float x, y;
                // The radius of 75 less 7 is 68, and 0.795 of that puts the probe about 54 units
                // from the centre. For 135 degrees it lands near (262.2, 554.2).
                Polar(224, 516, 0.795f * 68.f, other.angle, x, y);
                // The three angles are probed for each value, so a pointer drawn twice or left
                // over at another angle fails as well as one that is absent.
                const bool expected = other.angle == c.angle;
                EXPECT_EQ(expected, PixelIs(*f.g, x, y, kCream, 10))
                    << "value " << c.value << " probe angle " << other.angle << " scale " << scale;
            }
        }
}

// The arc starts at -135 degrees. At one half it ends at 0, past the left probe but short of the
// right one; at 1 it has passed both, and at 0 both probes show the bare track.
TEST(KnobDraw, ValueArcRunsFromTheStartToThePointerAndIsAbsentAtZero) {
    // Samples of the arc ring (radius r + 13) at -90 and +90 degrees.
    const struct {
        double value;
        bool amberLeft, amberRight;
    } cases[] = {{0.0, false, false}, {0.5, true, false}, {1.0, true, true}};
    for (bool large : {true, false})
        for (const auto& c : cases) {
            KnobFixture f(large);
            f.SetNormalized(c.value);
            f.Render();
            const float cx = large ? 224.f : 190.f, cy = large ? 516.f : 731.f, r = large ? 75.f : 30.f;
            float x, y;
            // For the large knob the ring lies 75 + 13 = 88 units out, so the left probe is (136,
            // 516).
            Polar(cx, cy, r + 13.f, -90.f, x, y);
            EXPECT_TRUE(PixelIs(*f.g, x, y, c.amberLeft ? kAmber : kTrack)) << "value " << c.value;
            Polar(cx, cy, r + 13.f, 90.f, x, y);
            EXPECT_TRUE(PixelIs(*f.g, x, y, c.amberRight ? kAmber : kTrack)) << "value " << c.value;
            // The track's dark outline shows just inside the ring.
            Polar(cx, cy, r + 13.f - 5.9f, 180.f, x, y);
            // The bottom of the ring lies outside the sweep of -135 to 135 degrees, so this check
            // is the same for each value.
            EXPECT_TRUE(PixelIs(*f.g, x, y, IColor(255, 9, 9, 9), 10));
        }
}

// The numbers show which parts scale. The drag bounds are centre plus and minus radius, 224 - 75 =
// 149 to 299, while the value text is 46 units high at both sizes.
TEST(KnobGeometry, RectanglesFollowCentreAndRadius) {
    KnobFixture large(true), small(false);
    EXPECT_EQ(large.knob->GetRECT(), IRECT(114, 396, 334, 661));
    EXPECT_EQ(large.knob->ValueRect(), IRECT(119, 610, 329, 656));
    // The label is wider than the knob's own rectangle, 104 to 344 against 114 to 334, and starts
    // 2 units higher. GetRECT alone therefore does not cover what the knob draws.
    EXPECT_EQ(large.knob->LabelRect(), IRECT(104, 394, 344, 428));
    EXPECT_EQ(large.knob->GetKnobDragBounds(), IRECT(149, 441, 299, 591));
    EXPECT_EQ(small.knob->GetRECT(), IRECT(125, 656, 255, 831));
    EXPECT_EQ(small.knob->ValueRect(), IRECT(130, 762, 250, 808));
    EXPECT_STREQ(large.knob->GetTooltip(), Knob::kTooltip);
    // A radius of 50 still counts as small.
    EXPECT_TRUE(Knob(IBitmap(), 0, 0, 50, 0, "").IsLarge() == false);
}

// The surface puts a knob's kept drawing back over its drawn rectangle only: a pixel drawn outside
// it would be lost.
TEST(KnobGeometry, DrawnRectangleHoldsEverythingTheKnobDraws) {
    const struct {
        bool large;
        int param;
        const char* label;
        double value;
    } cases[] = {{true, kThreshold, "THRESHOLD", 0.0},
                 {true, kThreshold, "THRESHOLD", 1.0},
                 {false, kDetectorHPF, "DETECTOR HPF", 1.0},
                 {false, kStereoLink, "STEREO LINK", 0.37}};
    for (float scale : {0.65f, 1.f, 1.5f})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " at " + std::to_string(scale));
            EditorFixture f(scale);
            const float cx = c.large ? 224.f : 190.f, cy = c.large ? 516.f : 731.f;
            // An opaque white face makes the pixels it covers differ from the black background, so
            // a face drawn beyond the rectangle would be counted.
            Knob* knob = f.Attach(
                new Knob(PlainBitmap(8, 8, 255, 255, 255, 255), cx, cy, c.large ? 75.f : 30.f, c.param, c.label));
            f.host.GetParam(c.param)->SetNormalized(c.value);
            f.g->SetControlValueFromDelegate(c.param, c.value);
            f.Render();
            const IRECT d = knob->GetDrawnRECT();
            const float s = f.g->GetTotalScale();
            // The edges are rounded outwards to whole pixels, so a pixel that the rectangle covers
            // in part counts as inside. x1 and y1 are the first pixels beyond it.
            const int x0 = static_cast<int>(std::floor(d.L * s)), x1 = static_cast<int>(std::ceil(d.R * s));
            const int y0 = static_cast<int>(std::floor(d.T * s)), y1 = static_cast<int>(std::ceil(d.B * s));
            int outside = 0;
            // Scans the whole canvas, not just the surroundings, so stray drawing far from the
            // knob is found too. The untouched background is opaque black.
            for (int y = 0; y < f.g->PixelHeight(); ++y)
                for (int x = 0; x < f.g->PixelWidth(); ++x)
                    if ((x < x0 || x >= x1 || y < y0 || y >= y1) && f.g->GetPixel(x, y) != 0xFF000000u) ++outside;
            EXPECT_EQ(outside, 0);
        }
}

// Full travel is eight radii: 8 * 75 = 600 units for the large knob and 8 * 30 = 240 for the small
// one. Up is negative dY and raises the value, so -60 on the large knob adds 60 / 600 = 0.1.
TEST(KnobMouse, DragMovesByTravelOverEightRadiiWithFineModifiers) {
    const struct {
        bool large;
        bool shift, ctrl;
        float dX, dY;
        double expectedChange;
    } cases[] = {
        {true, false, false, 0, -60, 0.1},   // 60 of 600 units
        {true, false, false, 0, 30, -0.05},  // moving down lowers
        {true, true, false, 0, -60, 0.01},   // Shift: ten times finer
        {true, false, true, 0, -60, 0.01},   // Ctrl too
        {true, false, false, 200, 0, 0.0},   // horizontal motion is ignored
        {false, false, false, 0, -24, 0.1},  // small knob: 240 units for a full sweep
        {false, true, false, 0, -24, 0.01},  {true, false, false, 0, -2000, 0.5},  // clipped at 1
        {true, false, false, 0, 2000, -0.5},                                       // clipped at 0
    };
    for (const auto& c : cases) {
        KnobFixture f(c.large);
        // Starting in the middle leaves 0.5 on either side, so the two clipped cases expect a
        // change of exactly that much.
        f.SetNormalized(0.5);
        const IRECT face = f.knob->FaceRect();
        f.g->OnMouseDown(face.MW(), face.MH(), Left(c.shift, c.ctrl));
        // The travel arrives in three events.
        for (int i = 0; i < 3; ++i) f.g->OnMouseDrag(face.MW(), face.MH(), c.dX / 3, c.dY / 3, Left(c.shift, c.ctrl));
        f.g->OnMouseUp(face.MW(), face.MH(), Left());
        // Parameter and knob are both checked, since a value clipped in one but not in the other
        // would leave them apart.
        EXPECT_NEAR(f.Normalized(), 0.5 + c.expectedChange, 1e-9) << "dY " << c.dY << " shift " << c.shift;
        EXPECT_NEAR(f.knob->GetValue(), 0.5 + c.expectedChange, 1e-9);
    }
}

// The change is proportional to the notches in one event: -3 gives -0.03, and 2 with Ctrl gives
// 0.002. Either modifier makes the step ten times finer.
TEST(KnobMouse, WheelAddsOneHundredthPerNotchAndOneThousandthFine) {
    const struct {
        float d;
        bool shift, ctrl;
        double expectedChange;
    } cases[] = {{1, false, false, 0.01}, {-3, false, false, -0.03}, {1, true, false, 0.001}, {2, false, true, 0.002}};
    for (const auto& c : cases) {
        KnobFixture f;
        f.SetNormalized(0.5);
        IMouseMod mod;
        mod.S = c.shift, mod.C = c.ctrl;
        f.g->OnMouseWheel(224, 516, mod, c.d);
        EXPECT_NEAR(f.Normalized(), 0.5 + c.expectedChange, 1e-9) << "d " << c.d;
    }
}

// On the value text the first press already opens the text entry, so the double click has to reset
// the knob from that state too.
TEST(KnobMouse, DoubleClickAnywhereResetsToTheDefault) {
    for (float y : {516.f, 630.f})  // the face and the value text
    {
        KnobFixture f;
        // 0.9 is -3.6 on the threshold's scale, far enough from the default of -18 that a reset
        // that did nothing would show.
        f.SetNormalized(0.9);
        f.g->OnMouseDown(224, y, Left());
        f.g->OnMouseUp(224, y, Left());
        f.g->OnMouseDblClick(224, y, Left());
        f.g->OnMouseUp(224, y, Left());
        EXPECT_DOUBLE_EQ(f.Plain(kThreshold), -18.0) << "y " << y;
        // GetDefault(true) is the normalised default, the scale on which the knob keeps its value.
        EXPECT_DOUBLE_EQ(f.knob->GetValue(), f.host.GetParam(kThreshold)->GetDefault(true));
    }
}

// The point (300, 420) is inside the knob's rectangle but off its face: a right click opens the
// entry there as well. A left press opens it on the value text and not on the face.
TEST(KnobMouse, ValueTextClickAndRightClickOpenTheEntryInsteadOfADrag) {
    const struct {
        float x, y;
        bool right;
        bool opens;
    } cases[] = {{224, 630, false, true}, {224, 516, true, true}, {300, 420, true, true}, {224, 516, false, false}};
    for (const auto& c : cases) {
        KnobFixture f;
        f.g->OnMouseDown(c.x, c.y, c.right ? Right() : Left());
        // Had this been taken as a drag, 60 units up would have moved the threshold from -18 to
        // -14.4, which the check on the plain value below would catch.
        f.g->OnMouseDrag(c.x, c.y, 0, -60, c.right ? Right() : Left());
        const bool open = f.g->GetTextEntry() != nullptr;
        EXPECT_EQ(open, c.opens) << c.x << ", " << c.y;
        if (open) {
            EXPECT_EQ(f.g->GetTextEntry()->GetRECT(), f.knob->ValueRect());
            EXPECT_EQ(f.g->GetTextEntry()->GetString(), "-18.0");  // display text without the unit
            EXPECT_DOUBLE_EQ(f.Plain(kThreshold), -18.0);          // and no drag happened
        }
        f.g->OnMouseUp(c.x, c.y, Left());
    }
}

// ---- Typed values ---------------------------------------------------------------------------------

struct EntryFixture : KnobFixture {
    // Opens the entry by a left click on the value text. The field then holds -18.0 with the caret
    // at its end, the starting point for the tests below.
    EntryFixture() {
        g->OnMouseDown(224, 630, Left());
        g->OnMouseUp(224, 630, Left());
        EXPECT_NE(g->GetTextEntry(), nullptr);
    }
    void ClearField() {
        // Ten is more than the seven characters the field can hold, so it ends up empty as long as
        // the caret is at the end. Backspaces in an empty field do nothing.
        for (int i = 0; i < 10; ++i) Key(kVkBack);
    }
};

// Text that yields a number is clamped to the parameter's range, so -99 becomes -36; text without
// one leaves the value alone. An empty field counts as no number, not as zero.
TEST(KnobEntry, TypedTextIsConvertedByTheParameterOrLeavesItAlone) {
    const struct {
        const char* typed;
        double expected;
    } cases[] = {
        {"-24", -24.0}, {"-7.5", -7.5}, {"  -3", -3.0}, {"-99", -36.0},  // clamped like any value of the parameter
        {"abc", -18.0},                                                  // not a number: unchanged
        {"", -18.0},    {"-", -18.0},   {"dB", -18.0},
    };
    for (const auto& c : cases) {
        EntryFixture f;
        f.ClearField();
        f.Type(c.typed);
        f.Key(kVkReturn);
        // Return closes the field whether or not the text could be used.
        EXPECT_EQ(f.g->GetTextEntry(), nullptr);
        EXPECT_DOUBLE_EQ(f.Plain(kThreshold), c.expected) << '"' << c.typed << '"';
        // The knob must agree with the parameter after clamping, not with the number that was
        // typed.
        EXPECT_DOUBLE_EQ(f.knob->GetValue(), f.host.GetParam(kThreshold)->GetNormalized());
    }
}

TEST(KnobEntry, FieldHoldsAtMostSevenCharacters) {
    EntryFixture f;
    f.ClearField();
    f.Type("-12.34567");
    // Nine characters are typed and the last two are refused; what is already in the field is kept
    // and not shifted along.
    EXPECT_EQ(f.g->GetTextEntry()->GetString(), "-12.345");
    f.Key(kVkReturn);
    // The expected value comes from the parameter's own conversion, so the test does not depend on
    // how that treats the extra decimals.
    EXPECT_DOUBLE_EQ(f.Plain(kThreshold), f.host.GetParam(kThreshold)->StringToValue("-12.345"));
}

// The field starts as -18.0 with the caret at 5. Two steps left put it at 3, before the point, so
// typing 5 there gives -185.0 and moves the caret to 4.
TEST(KnobEntry, EditingKeysMoveTheCaretAndDelete) {
    const struct {
        // Key codes and characters share one list: a negative entry is a character, and the loop
        // turns its sign back before sending it.
        std::vector<int> keys;  // a key, or a negative character code to type
        const char* expected;
        int caret;
    } cases[] = {
        {{kVkHome, kVkDelete}, "18.0", 0},
        {{kVkBack, kVkBack}, "-18", 3},
        {{kVkLeft, kVkLeft, -'5'}, "-185.0", 4},
        {{kVkHome, kVkRight, kVkDelete, -'2'}, "-28.0", 2},
        {{kVkHome, kVkEnd, kVkRight, kVkDelete}, "-18.0", 5},
        {{kVkHome, kVkLeft, kVkBack}, "-18.0", 0},
        {{-'1', -'2', -'3'}, "-18.012", 7},  // the eighth character is refused
    };
    for (const auto& c : cases) {
        EntryFixture f;
        for (int k : c.keys)
            if (k < 0)
                f.g->OnKeyDown(IKeyPress::Char(static_cast<char>(-k)));
            else
                f.Key(k);
        EXPECT_EQ(f.g->GetTextEntry()->GetString(), c.expected);
        // The caret is checked as well as the text, because keys that change nothing, such as
        // Right at the end or Backspace at the start, must also leave it within the field.
        EXPECT_EQ(f.g->GetTextEntry()->GetCaret(), c.caret);
    }
}

TEST(KnobEntry, EscapeOrAClickElsewhereCancels) {
    for (bool escape : {true, false}) {
        EntryFixture f;
        f.ClearField();
        // A valid number inside the range, so Return would have applied it: an unchanged value
        // shows that the text was dropped.
        f.Type("-30");
        if (escape)
            f.Key(kVkEscape);
        else {
            // This point is outside the knob's rectangle, so the press counts as a click
            // elsewhere.
            f.g->OnMouseDown(700, 50, Left());
            f.g->OnMouseUp(700, 50, Left());
        }
        EXPECT_EQ(f.g->GetTextEntry(), nullptr);
        EXPECT_DOUBLE_EQ(f.Plain(kThreshold), -18.0);
        // A cancelled entry must not send even an empty begin and end to the host.
        EXPECT_TRUE(f.host.TakeChanges().empty());
    }
}

TEST(KnobEntry, FieldDrawsBlackOnWhiteOverTheValueText) {
    EntryFixture f;
    f.Render();
    const IRECT r = f.knob->ValueRect();
    // Two units in from the corner lies clear of the text, so this reads the field's background,
    // and a tolerance of 0 asks for pure white.
    EXPECT_TRUE(PixelIs(*f.g, r.L + 2, r.T + 2, iplug::igraphics::kColorWhite, 0));
    int dark = 0;
    const float s = f.g->GetTotalScale();
    for (int y = static_cast<int>(r.T * s); y < static_cast<int>(r.B * s); ++y)
        for (int x = static_cast<int>(r.L * s); x < static_cast<int>(r.R * s); ++x)
            dark += IsColour(f.g->GetPixel(x, y), iplug::igraphics::kColorBlack, 40);
    // The count covers the whole field, so the check depends neither on the font's exact shapes
    // nor on where the text sits, just on there being a fair amount of dark ink.
    EXPECT_GT(dark, 20);
}

TEST(KnobEntry, NoPromptWhenNoParameterIsLinked) {
    EditorFixture e;
    auto* unlinked = e.Attach(new Knob(IBitmap(), 224, 516, 75, iplug::igraphics::kNoParameter, "X"));
    // Called directly, without a mouse event, so the refusal has to come from PromptUserInput
    // itself: with no parameter there is neither a text to show nor a way to convert what is
    // typed.
    unlinked->PromptUserInput(unlinked->ValueRect());
    EXPECT_EQ(e.g->GetTextEntry(), nullptr);
}

}  // namespace
