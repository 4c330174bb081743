// The laid-out editor: every switch explains itself in a tooltip, as the knobs do.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "editor/EditorLayout.h"
#include "framework/plug/IPlugAPIBase.h"

namespace {

class NoParams : public iplug::IPlugAPIBase {
public:
    NoParams() : IPlugAPIBase(iplug::Config{}) {}
};

TEST(EditorLayout, SwitchesHaveTooltips) {
    NoParams plug;
    std::unique_ptr<iplug::igraphics::IGraphics> g(orvane_editor::MakeEditorGraphics(plug));
    orvane_editor::EditorModel model;
    orvane_editor::LayoutEditor(g.get(), model);
    const struct {
        float x, y;
        const char* tooltip;
    } switches[] = {{1054, 73, orvane_editor::kCleanTooltip},
                    {1214, 73, orvane_editor::kGlueTooltip},
                    {186, 843, orvane_editor::kActiveTooltip},
                    {1203, 843, orvane_editor::kLevelMatchTooltip}};
    for (const auto& s : switches) {
        const iplug::igraphics::IControl* c = g->GetMouseControl(s.x, s.y);
        ASSERT_NE(c, nullptr) << s.tooltip;
        EXPECT_STREQ(c->GetTooltip(), s.tooltip);
        EXPECT_GT(std::strlen(s.tooltip), 20u);
    }
}

}  // namespace
