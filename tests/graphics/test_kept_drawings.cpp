// Kept drawings and static layers: a control that names its state, or a control's static part, is
// drawn again only when that state or the pixels under it changed; otherwise its pixels come back
// from the kept copy, identical to a fresh render.
#include "framework/graphics/IGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace iplug::igraphics;

namespace {

// A plain coloured rectangle: what lies under the kept control.
class Backdrop : public IControl {
public:
    explicit Backdrop(const IRECT& r) : IControl(r) {}
    void Draw(IGraphics& g) override { g.FillRect(color, rect); }
    IColor color{255, 40, 60, 80};
};

// Anti-aliased arcs and a line whose sweep follows the value; counts its drawings.
class Dial : public IControl {
public:
    explicit Dial(const IRECT& r) : IControl(r) {}
    void Draw(IGraphics& g) override {
        ++draws;
        const float cx = rect.MW(), cy = rect.MH();
        g.DrawArc(IColor(200, 250, 200, 90), cx, cy, 30.f, -135.f, 135.f, 9.f);
        g.DrawArc(IColor(255, 255, 120, 0), cx, cy, 30.f, -135.f, -135.f + 270.f * static_cast<float>(GetValue()), 5.f);
        g.DrawLine(IColor(255, 230, 230, 230), cx, cy, cx + 20.f, cy - 13.f, 2.5f);
    }
    bool GetDrawKey(std::string& key) const override {
        key += std::to_string(GetValue());
        return true;
    }
    int draws = 0;
};

// A static face kept as a layer, with a moving mark over it; counts the face's drawings.
class Gauge : public IControl {
public:
    explicit Gauge(const IRECT& r) : IControl(r) {}
    bool HasStaticLayer() const override { return true; }
    void Draw(IGraphics& g) override {
        DrawStatic(g);
        DrawDynamic(g);
    }
    void DrawStatic(IGraphics& g) override {
        ++faces;
        g.FillCircle(IColor(160, 200, 200, 255), rect.MW(), rect.MH(), 0.4f * rect.W());
    }
    void DrawDynamic(IGraphics& g) override { g.FillCircle(kColorWhite, rect.MW(), rect.MH(), 3.3f); }
    int faces = 0;
};

struct Scene {
    explicit Scene(float scale) : g(200, 120, scale) {
        backdrop = static_cast<Backdrop*>(g.AttachControl(new Backdrop(IRECT(0, 0, 200, 120))));
        dial = static_cast<Dial*>(g.AttachControl(new Dial(IRECT(60.3f, 10.7f, 140.2f, 100.1f))));
        dial->SetValue(0.4);
        gauge = static_cast<Gauge*>(g.AttachControl(new Gauge(IRECT(5.5f, 5.2f, 55.1f, 55.3f))));
        // Over a corner of the dial: redrawing it alone redraws that part of the dial.
        spot = static_cast<Backdrop*>(g.AttachControl(new Backdrop(IRECT(120, 80, 180, 115))));
    }
    std::vector<uint32_t> Pixels() const {
        const auto& c = g.GetCanvas();
        std::vector<uint32_t> px(static_cast<size_t>(c.width) * c.height);
        for (int y = 0; y < c.height; ++y)
            std::memcpy(&px[static_cast<size_t>(y) * c.width], c.Row(y), sizeof(uint32_t) * c.width);
        return px;
    }
    IGraphics g;
    Backdrop* backdrop;
    Dial* dial;
    Gauge* gauge;
    Backdrop* spot;
};

}  // namespace

TEST(KeptDrawings, DrawnAgainOnlyWhenTheirStateOrWhatLiesUnderThemChanged) {
    // Whether the dial and the gauge's static face are drawn again after a change.
    const struct {
        const char* what;
        void (*change)(Scene&);
        bool partial, dialRedrawn, faceRedrawn;
    } cases[] = {
        {"nothing", [](Scene&) {}, false, false, false},
        {"the dial's value", [](Scene& s) { s.dial->SetValue(0.9); }, false, true, false},
        {"the colour under them", [](Scene& s) { s.backdrop->color = IColor(255, 90, 20, 20); }, false, true, true},
        {"the scale", [](Scene& s) { s.g.Resize(200, 120, s.g.GetDrawScale() * 1.5f); }, false, true, true},
        {"a control over a part of the dial", [](Scene& s) { s.spot->color = IColor(128, 0, 90, 0); }, true, false,
         false},
        {"the dial's value, under a part", [](Scene& s) { s.dial->SetValue(0.1); }, true, true, false},
    };
    for (float scale : {1.f, 0.65f, 1.5f})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(scale));
            Scene running(scale);
            running.g.DrawAll();
            c.change(running);
            const int dials = running.dial->draws, faces = running.gauge->faces;
            if (c.partial) {
                running.spot->SetDirty(false);
                running.g.Draw();
            } else {
                running.g.DrawAll();
            }
            EXPECT_EQ(running.dial->draws - dials, c.dialRedrawn ? 1 : 0);
            EXPECT_EQ(running.gauge->faces - faces, c.faceRedrawn ? 1 : 0);
            Scene fresh(scale);
            c.change(fresh);
            fresh.g.DrawAll();
            // A value drawn in a part only is a half-finished frame; every other one is whole.
            if (!c.partial || !c.dialRedrawn) {
                EXPECT_TRUE(running.Pixels() == fresh.Pixels());
            }
        }
}
