// Texts of the editor stay clear of what is drawn near them, at every draw scale: each text and its
// neighbour are rendered alone, and their inked pixels may neither overlap nor touch.
#include "control_fixture.h"

#include "editor/EditorLayout.h"

#include <functional>
#include <tuple>

namespace orvane_test {
namespace {

using Drawing = std::function<void(IGraphics&)>;

// Pixels with more than a faint edge of coverage.
std::vector<bool> Ink(float scale, const Drawing& draw) {
    // A fresh canvas for each call keeps one drawing's pixels out of the next one's mask. The font
    // belongs to the canvas, so it is loaded again each time, before draw runs.
    IGraphics g(1400, 910, scale);
    orvane_resources::RegisterEmbeddedResources();
    g.LoadFont(kFontId, orvane_resources::kFontTTF);
    g.Clear(IColor(0, 0, 0, 0));
    draw(g);
    const auto& c = g.GetCanvas();
    // Row by row, one flag per canvas pixel rather than per design unit. The cast comes before the
    // multiplication so that the product is formed in size_t.
    std::vector<bool> ink(static_cast<size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) ink[static_cast<size_t>(y) * c.width + x] = (c.Row(y)[x] >> 24) > 40;
    return ink;
}

// The first pixel of a that lies on or next to (8 neighbours) a pixel of b, or "" if none.
std::string Touching(float scale, const Drawing& a, const Drawing& b) {
    // Both masks come from the same scale, so one index means the same pixel in each. If either
    // drawing leaves no ink, the result is "" as well.
    const std::vector<bool> inkA = Ink(scale, a), inkB = Ink(scale, b);
    // w must equal the canvas width behind the mask, or every row after the first is read shifted.
    // Rounding matters: 0.65f lies just under 0.65, so 1400 * scale can fall short of 910 and a
    // plain cast would give 909.
    const int w = static_cast<int>(std::lround(1400 * scale)), h = static_cast<int>(inkA.size()) / w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inkA[static_cast<size_t>(y) * w + x]) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The offset (0, 0) is among the nine, so overlap is caught along with
                    // contact. Ink at (10, 10) and (11, 11) touches; ink at (10, 10) and (12, 10)
                    // has a clear column between and passes.
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && inkB[static_cast<size_t>(ny) * w + nx]) {
                        char at[40];
                        std::snprintf(at, sizeof at, "(%d, %d)", x, y);
                        return at;
                    }
                }
        }
    return "";
}

// The closure keeps the pointer, not the characters, so text must outlive the Drawing; the callers
// here pass string literals. With shadowed set, the shadow's pixels count as ink of the text too.
Drawing Text(const char* text, IRECT rect, float size, bool shadowed = true) {
    return [=](IGraphics& g) {
        if (shadowed)
            DrawShadowedText(g, text, rect, size, kCream, EAlign::Center);
        else
            g.DrawText(ThemeText(size, kCream, EAlign::Center), text, rect);
    };
}

// The middle of the dial: (990 + 1344) / 2 = 1167.
constexpr float kDialX = 1167.f;  // the needle's dial, IRECT(990, 137, 1344, 368)

Drawing NeedleAt(double db) {
    return [db](IGraphics& g) {
        // Degrees to radians. The angle is measured from the vertical: 0 puts the tip straight
        // above the pivot, as y grows downwards and the cosine is subtracted.
        const float th = static_cast<float>(GRNeedle::AngleFor(db) * 3.14159265358979 / 180.0);
        const float tipX = kDialX + GRNeedle::kNeedleLength * std::sin(th);
        const float tipY = GRNeedle::kPivotY - GRNeedle::kNeedleLength * std::cos(th);
        // The offset copy is drawn in opaque cream as well, so it counts as ink at full strength
        // and widens the area the unit must avoid.
        g.DrawLine(kCream, kDialX + 2.f, GRNeedle::kPivotY + 2.f, tipX + 2.f, tipY + 2.f, 3.f);
        g.DrawLine(kCream, kDialX, GRNeedle::kPivotY, tipX, tipY, 2.2f);
    };
}

Drawing KnobArc(float cx, float cy, float r) {
    // The whole 270 degree sweep is drawn, whatever value a knob would show, so captions and
    // values are held against the arc at its longest.
    return [=](IGraphics& g) { g.DrawArc(kCream, cx, cy, r + 13.f, -135.f, 135.f, 14.f); };
}

// format needs exactly one floating-point conversion, such as %.1f, because value is passed as a
// double. Results longer than 79 characters are cut.
std::string Name(const char* format, double value) {
    char name[80];
    std::snprintf(name, sizeof name, format, value);
    return name;
}

// The name serves only the failure message and need not be unique: each knob value below names two
// cases.
struct Case {
    std::string name;
    Drawing text, neighbour;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back(
        {"needle readout / dial border", Text("20.0 dB", GRNeedle::ReadoutRect(kDialX), 20.f, false),
         [](IGraphics& g) { g.DrawRoundRect(kCream, IRECT(990, 137, 1344, 368).GetInset(11.f), 8.f, 2.f); }});
    // 0.5 is exact in binary, so the sum reaches 20.0 without drift and the last position is
    // tested too: 41 cases.
    for (double db = 0.0; db <= 20.0; db += 0.5)
        cases.push_back({Name("dial unit / needle at %.1f dB", db), Text("dB", GRNeedle::UnitRect(kDialX), 17.f, false),
                         NeedleAt(db)});
    {
        const float th = static_cast<float>(GRNeedle::AngleFor(0.0) * 3.14159265358979 / 180.0);
        // The scale's 0 stands 130 units from the pivot, in the direction the needle takes at 0
        // dB; its box is 32 x 24 around that point.
        const float nx = kDialX + 130.f * std::sin(th), ny = GRNeedle::kPivotY - 130.f * std::cos(th);
        cases.push_back({"dial unit / scale 0", Text("dB", GRNeedle::UnitRect(kDialX), 17.f, false),
                         Text("0", IRECT(nx - 16.f, ny - 12.f, nx + 16.f, ny + 12.f), 16.f, false)});
    }
    cases.push_back({"dBFS / level 0", Text("dBFS", HistoryView::LevelUnitRect(), 17.f),
                     Text("0", IRECT(70, 199, 113, 219), 18.f)});
    for (float gr = 0.f; gr <= 24.f; gr += 1.f) {
        // Each trace is a flat line over the full plot width, so the caption is checked against
        // that height wherever it sits horizontally.
        const float y = HistoryView::GainReductionY(gr);
        cases.push_back({Name("GR caption / trace at %.0f dB", gr),
                         Text("GR 0 / 24 dB", HistoryView::GainReductionCaptionRect(), 16.f), [y](IGraphics& g) {
                             g.DrawLine(kCream, HistoryView::kPlotLeft, y, HistoryView::kPlotRight, y, 2.f);
                         }});
    }
    // Captions over their knobs' arcs (large row at y 516, small row at y 731).
    const Knob threshold(IBitmap(), 224.f, 516.f, 75.f, 0, "THRESHOLD"), knee(IBitmap(), 190.f, 731.f, 30.f, 0, "KNEE");
    // The arcs repeat the centres and radii given to the two knobs above; change both together, or
    // the caption is held against an arc that is not its own.
    cases.push_back({"THRESHOLD caption / arc", Text("THRESHOLD", threshold.LabelRect(), 24.f), KnobArc(224, 516, 75)});
    cases.push_back({"KNEE caption / arc", Text("KNEE", knee.LabelRect(), 21.f), KnobArc(190, 731, 30)});
    // A small knob's value: under its arc, above the divider (row 800) and the buttons (from row 814).
    for (const char* value : {"12.0 dB", "250 Hz", "100 %"}) {
        cases.push_back({value, Text(value, knee.ValueRect(), 24.f), KnobArc(190, 731, 30)});
        cases.push_back({value, Text(value, knee.ValueRect(), 24.f),
                         [](IGraphics& g) { g.FillRect(kCream, IRECT(60, 798, 1340, 802)); }});
    }
    // The header: title, caption, the preset selector with a long name edited, and the mode switch.
    const auto selector = [](const char* name, bool modified, const char* message) -> Drawing {
        // The selector is built anew in each render. It is attached first, then given the text,
        // then drawn. A non-null message is handed over as a typed name, not as the wording to
        // show.
        return [=](IGraphics& g) {
            PresetActions a;
            a.list = [=] { return std::vector<PresetEntry>{{name, true}}; };
            a.status = [=] { return PresetStatus{{name, true}, modified}; };
            PresetSelector s(orvane_editor::kPresetSelectorRect, a);
            s.OnAttached();
            if (message) s.OnTextEntryCompletion(message);
            s.Draw(g);
        };
    };
    // The boxes of title and caption share x 360 to 420, so comparing rectangles would say nothing
    // here; what counts is that the glyphs inside stay apart.
    const Drawing title = Text("O R V A N E", IRECT(91, 38, 420, 112), 49.f);
    const Drawing caption = Text("STEREO BUS COMPRESSOR", IRECT(360, 45, 615, 100), 22.f);
    const Drawing clean = Text("CLEAN", IRECT(980, 41, 1128, 105), 24.f);
    cases.push_back({"title / caption", title, caption});
    for (const auto& [name, modified, message] :
         {std::tuple<const char*, bool, const char*>{"Clean Peak Catcher", true, nullptr},
          {"A user preset with a very long name indeed", true, nullptr},
          {"Mix Bus Glue", false, "../x"}}) {
        cases.push_back({std::string("caption / selector ") + name, caption, selector(name, modified, message)});
        cases.push_back({std::string("CLEAN / selector ") + name, clean, selector(name, modified, message)});
    }
    // The name and the message stay between the arrows' dividers.
    const IRECT box = orvane_editor::kPresetSelectorRect;
    const Drawing dividers = [box](IGraphics& g) {
        for (const float x : {box.L + 40.f, box.R - 40.f}) g.DrawLine(kCream, x, box.T + 10.f, x, box.B - 10.f, 1.f);
    };
    // Unlike selector above, this draws the texts alone, so that nothing else of the control
    // enters the mask held against the dividers.
    const auto selectorText = [](const char* name, const char* message) -> Drawing {
        return [=](IGraphics& g) {
            PresetActions a;
            a.list = [=] { return std::vector<PresetEntry>{{name, true}}; };
            a.status = [=] { return PresetStatus{{name, true}, true}; };
            PresetSelector s(orvane_editor::kPresetSelectorRect, a);
            s.OnAttached();
            if (message) s.OnTextEntryCompletion(message);
            s.DrawTexts(g);
        };
    };
    cases.push_back(
        {"long preset name / arrows", selectorText("A user preset with a very long name indeed", nullptr), dividers});
    // The one-letter name keeps the preset name itself far too short to reach a divider.
    cases.push_back({"refused name message / arrows", selectorText("X", "../x"), dividers});
    return cases;
}

TEST(TextClearance, TextsNeitherOverlapNorTouchTheirNeighboursAtEveryScale) {
    const std::vector<Case> cases = Cases();
    for (const float scale : {0.65f, 1.f, 1.5f, 2.f})
        for (const Case& c : cases) {
            // The position is in canvas pixels. Divide by the scale for design units: x 455 at
            // 0.65 is 700.
            const std::string where = Touching(scale, c.text, c.neighbour);
            // EXPECT lets the loops go on, so one run lists every pair that fails at each scale.
            EXPECT_EQ(where, "") << c.name << " at scale " << scale;
        }
}

}  // namespace
}  // namespace orvane_test
