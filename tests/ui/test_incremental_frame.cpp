// A running editor redraws only what moved, on top of the static layers and the drawings it kept:
// every frame so drawn equals, bit for bit, the whole editor drawn afresh in the same state.
#include "plugin/Parameters.h"
#include "tools/control-scene/ControlScene.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint32_t> Pixels(const iplug::igraphics::IGraphics& g) {
    const auto& c = g.GetCanvas();
    std::vector<uint32_t> px(static_cast<size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
        std::memcpy(&px[static_cast<size_t>(y) * c.width], c.Row(y), sizeof(uint32_t) * static_cast<size_t>(c.width));
    return px;
}

TEST(IncrementalFrame, EqualsTheFullRenderAtEveryScale) {
    const struct {
        float drawScale, screenScale;
    } scales[] = {{1.f, 1.f}, {0.65f, 1.f}, {1.5f, 1.f}, {1.f, 2.f}, {0.8f, 1.25f}};
    // One idle tick of the running editor: two new records and a new needle target. A tooltip over
    // the needle shows in one frame and goes in the next: it stays above the kept layer. The preset
    // list opens over the history and the knobs, is drawn over their moving parts, and closes; the
    // edited preset's mark comes and goes. Knobs move now and then; every third frame is drawn
    // whole, over the knobs' kept drawings.
    const auto tick = [](orvane_scene::ControlScene& s, int t) {
        s.FillHistory(400, 48000 * 60 + 960 * static_cast<uint64_t>(t), 2.0 * t);
        s.historyView->SetDirty(false);
        s.StepNeedle(3.0 + 2.5 * t, true, 0.05);
        if (t == 2) s.SetParam(kThreshold, -31.5);
        if (t == 3) s.Graphics().ShowTooltip("tooltip", 1100, 200);
        if (t == 4) s.SetParam(kKnee, 9.0);
        if (t == 6) s.Graphics().ShowTooltip("tooltip", 230, 520);
        if (t == 7) s.Graphics().HideTooltip();
        if (t == 8) s.SetParam(kThreshold, 0.0);
        if (t == 4) s.Graphics().HideTooltip();
        if (t == 5) s.presets->OpenList();
        if (t == 7) s.presetStatus.modified = true;
        if (t == 8) s.presets->CloseList();
        s.presets->Refresh();
    };
    for (const auto& s : scales) {
        SCOPED_TRACE(std::to_string(s.drawScale) + " x " + std::to_string(s.screenScale));
        orvane_scene::ControlScene running(s.drawScale, s.screenScale);
        auto& g = running.Graphics();
        running.FillHistory(400, 48000 * 60, 0.0);
        g.DrawAll();
        for (int t = 1; t <= 9; ++t) {
            tick(running, t);
            if (t % 3 == 0) {
                // A whole frame draws over what is there: from blank, as a new editor's first one.
                g.PathClipRegion();
                g.Clear(iplug::igraphics::IColor(0, 0, 0, 0));
                g.DrawAll();
            } else {
                g.Draw();
            }
            // A new editor that went through the same states, drawn whole once.
            orvane_scene::ControlScene fresh(s.drawScale, s.screenScale);
            for (int u = 1; u <= t; ++u) tick(fresh, u);
            fresh.Graphics().DrawAll();
            ASSERT_EQ(running.needle->GetDisplayDb(), fresh.needle->GetDisplayDb());
            const std::vector<uint32_t> incremental = Pixels(g), full = Pixels(fresh.Graphics());
            size_t diff = 0, first = 0;
            for (size_t i = 0; i < full.size(); ++i)
                if (full[i] != incremental[i] && !diff++) first = i;
            EXPECT_EQ(diff, 0u) << "tick " << t << ", first at (" << first % g.PixelWidth() << ", "
                                << first / g.PixelWidth() << ")";
        }
    }
}

}  // namespace
