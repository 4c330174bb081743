// The laid-out editor: every control shows the caption and the tooltip the model gives it, and a knob
// given none keeps its own help.
#include <gtest/gtest.h>

#include <memory>

#include "editor/EditorLayout.h"
#include "framework/plug/IPlugAPIBase.h"
#include "ui/Knob.h"

namespace {

class NoParams : public iplug::IPlugAPIBase {
public:
    NoParams() : IPlugAPIBase(iplug::Config{}) {}
};

TEST(EditorLayout, ControlsShowTheTooltipsTheModelGives) {
    NoParams plug;
    std::unique_ptr<iplug::igraphics::IGraphics> g(orvane_editor::MakeEditorGraphics(plug));
    orvane_editor::EditorModel model;
    model.modes[0] = {0, "CLEAN", "first mode"};
    model.modes[1] = {0, "GLUE", "second mode"};
    model.active = {0, "ACTIVE", "in or out"};
    model.levelMatch = {0, "LEVEL MATCH", "equal loudness"};
    // Only knob 4 gets a tooltip. The knobs probed by the last two rows are left as the model
    // makes them, and must fall back to the knob's own text.
    model.knobs[4].tooltip = "the knee";
    orvane_editor::LayoutEditor(g.get(), model);
    // Each point must fall on the control whose tooltip it names, so moving a control in the
    // layout means moving its point here as well.
    const struct {
        float x, y;
        const char* tooltip;
    } controls[] = {{1054, 73, "first mode"},
                    {1214, 73, "second mode"},
                    {186, 843, "in or out"},
                    {1203, 843, "equal loudness"},
                    {190, 731, "the knee"},
                    {224, 516, orvane_ui::Knob::kTooltip},
                    {955, 731, orvane_ui::Knob::kTooltip}};
    for (const auto& c : controls) {
        const iplug::igraphics::IControl* control = g->GetMouseControl(c.x, c.y);
        // A point that hits no control ends the test here, before the pointer is used; the message
        // names the tooltip that was sought.
        ASSERT_NE(control, nullptr) << c.tooltip;
        EXPECT_STREQ(control->GetTooltip(), c.tooltip);
    }
}

}  // namespace
