// orvane-theme-sheet OUT.png: every editor control, drawn by its own class from the embedded
// artwork, in each of its states, at draw scales 0.65, 1 and 1.5. One row per scale, three editor
// frames per row:
//   A  knobs at 0, 1/4, 1/2 and 1 of their range; CLEAN lit, GLUE unlit under the pointer; ACTIVE lit;
//      LEVEL MATCH and DELTA unlit; the needle at 5 dB; a full four-second history; the grip idle; the
//      preset selector on "Mix Bus Glue".
//   B  knobs at their defaults with the value entry open on RATIO; GLUE lit; ACTIVE unlit; LEVEL MATCH
//      lit; DELTA held; the needle parked at its 20 dB limit (readout 24.0 dB); a history filling from
//      the right; the grip under the pointer; the preset list open, "Mix Bus Glue" current.
//   C  knobs at their maxima; DELTA unlit under the pointer; the needle at 0; an empty history; the
//      preset "Drum Bus Squash" marked as edited.
#include "framework/graphics/Raster.h"
#include "plugin/Parameters.h"
#include "tools/control-scene/ControlScene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace orvane_ui;
using iplug::igraphics::IKeyPress;
using iplug::igraphics::IMouseMod;
using iplug::igraphics::raster::Canvas;
using orvane_scene::ControlScene;

namespace {

void SetKnobsTo(ControlScene& s, const double (&fractions)[9]) {
    for (int i = 0; i < 9; ++i) {
        const iplug::IParam* p = s.host.GetParam(i);
        s.SetParam(i, p->GetMin() + fractions[i] * (p->GetMax() - p->GetMin()));
    }
}

void StateA(ControlScene& s) {
    const double fractions[9] = {0.0, 0.25, 0.5, 1.0, 0.0, 0.25, 0.5, 0.75, 1.0};
    SetKnobsTo(s, fractions);
    s.SetParam(kMode, 0);
    s.SetParam(kActive, 1);
    s.SetParam(kLevelMatch, 0);
    s.FillHistory(400, 48000 * 60, 0.0);
    s.StepNeedle(5.0, true, 10.0);
    const IRECT r = s.glue->GetRECT();
    s.Graphics().OnMouseOver(r.MW(), r.MH(), IMouseMod());
}

void StateB(ControlScene& s) {
    for (int i = 0; i < 9; ++i) s.SetParam(i, s.host.GetParam(i)->GetDefault());
    s.SetParam(kMode, 1);
    s.SetParam(kActive, 0);
    s.SetParam(kLevelMatch, 1);
    s.FillHistory(150, 48000 * 60, 37.0);
    s.StepNeedle(24.0, true, 10.0);
    IGraphics& g = s.Graphics();
    IMouseMod left;
    left.L = true;
    g.OnMouseDown(700, 840, left);  // DELTA held
    const IRECT ratio = s.knobs[kRatio]->ValueRect();
    g.OnMouseUp(700, 840, left);
    s.delta->SetValue(1.0);  // shown held, as the idle refresh mirrors a held audition
    g.OnMouseDown(ratio.MW(), ratio.MH(), left);
    g.OnMouseUp(ratio.MW(), ratio.MH(), left);
    for (int i = 0; i < 3; ++i) g.OnKeyDown(IKeyPress::Key(iplug::igraphics::kVkBack));
    g.OnKeyDown(IKeyPress::Char('3'));
    g.OnKeyDown(IKeyPress::Char('.'));
    g.OnKeyDown(IKeyPress::Char('5'));
    s.presets->OpenList();
    g.OnMouseOver(1395, 905, IMouseMod());  // the grip
}

void StateC(ControlScene& s) {
    const double fractions[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    SetKnobsTo(s, fractions);
    s.FillHistory(0, 0, 0.0);
    s.StepNeedle(0.0, true, 10.0);
    s.presetStatus = {{"Drum Bus Squash", true}, true};
    s.presets->Refresh();
    s.Graphics().OnMouseOver(700, 840, IMouseMod());  // DELTA
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    const float scales[] = {0.65f, 1.f, 1.5f};
    const char* scaleNames[] = {"0.65", "1", "1.5"};
    void (*states[])(ControlScene&) = {StateA, StateB, StateC};
    const char* stateNames[] = {"A", "B", "C"};

    std::vector<std::unique_ptr<ControlScene>> frames;  // row-major: scale, then state
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            auto s = std::make_unique<ControlScene>(scales[r]);
            if (!s->Ok()) {
                std::fprintf(stderr, "orvane-theme-sheet: embedded font or artwork not found\n");
                return 1;
            }
            states[c](*s);
            IGraphics& g = s->Graphics();
            g.Clear(IColor(255, 0, 0, 0));
            g.DrawAll();
            char caption[64];
            std::snprintf(caption, sizeof caption, "DRAW SCALE %s  /  %s", scaleNames[r], stateNames[c]);
            DrawShadowedText(g, caption, IRECT(1100, 8, 1392, 32), 16, kMuted, EAlign::Far);
            frames.push_back(std::move(s));
        }

    // Three frames side by side per row, rows one under another, on a dark ground.
    const int gap = 24;
    int w = 0, h = gap;
    for (int r = 0; r < 3; ++r) {
        int rowW = gap, rowH = 0;
        for (int c = 0; c < 3; ++c) {
            IGraphics& g = frames[r * 3 + c]->Graphics();
            rowW += g.PixelWidth() + gap;
            rowH = std::max(rowH, g.PixelHeight());
        }
        w = std::max(w, rowW);
        h += rowH + gap;
    }
    std::vector<uint32_t> sheet(static_cast<size_t>(w) * h, 0xFF141414u);
    int y = gap;
    for (int r = 0; r < 3; ++r) {
        int x = gap, rowH = 0;
        for (int c = 0; c < 3; ++c) {
            const Canvas& cv = frames[r * 3 + c]->Graphics().GetCanvas();
            for (int row = 0; row < cv.height; ++row)
                std::memcpy(&sheet[static_cast<size_t>(y + row) * w + x], cv.Row(row),
                            static_cast<size_t>(cv.width) * 4);
            x += cv.width + gap;
            rowH = std::max(rowH, cv.height);
        }
        y += rowH + gap;
    }
    const Canvas out{sheet.data(), w, h, w};
    if (!iplug::igraphics::WriteCanvasPNG(argv[1], out)) {
        std::fprintf(stderr, "orvane-theme-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
