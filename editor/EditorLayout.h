// The editor: one fixed arrangement of controls on the 1400 x 910 design canvas, scaled as a whole.
#pragma once

#include <functional>

#include "dsp/MeterHistory.h"
#include "framework/graphics/IGraphics.h"
#include "ui/GRNeedle.h"
#include "ui/PresetSelector.h"

namespace iplug {
class IPlugAPIBase;
}

namespace orvane_editor {

using iplug::igraphics::IGraphics;

// Controls the idle refresh finds again.
enum ECtrlTags { kCtrlTagHistory = 100, kCtrlTagDelta = 101, kCtrlTagGRNeedle = 102, kCtrlTagPresets = 103 };

// The preset selector's place in the header, between the caption and the mode switches.
inline constexpr iplug::igraphics::IRECT kPresetSelectorRect{630, 45, 960, 101};

// A control's parameter and its words.
struct ParamControl {
    int param = 0;
    const char* caption = "";
    const char* tooltip = nullptr;  // null: the control's own help
};

// What the controls are given of the plug-in.
struct EditorModel {
    // The knobs, large row first (threshold, ratio, attack, release), then the small row (knee,
    // detector high-pass, stereo link, mix, output).
    static constexpr int kNumKnobs = 9;
    ParamControl knobs[kNumKnobs];
    // The mode's two buttons (values 0 and 1), and the Active and Level Match switches.
    ParamControl modes[2];
    ParamControl active;
    ParamControl levelMatch;
    // The history the envelope view draws; it outlives every editor.
    const orvane::MeterHistory* history = nullptr;
    // Called with true while DELTA is held, false when it is let go.
    std::function<void(bool)> setDeltaHeld;
    // The needle's clock; the steady clock when empty.
    orvane_ui::GRNeedle::Clock needleClock;
    // The plug-in's presets, for the selector in the header.
    orvane_ui::PresetActions presets;
};

// The drawing surface of the editor, for the plug-in whose parameters it edits.
IGraphics* MakeEditorGraphics(iplug::IPlugAPIBase& delegate);
// Registers the font, loads the artwork and attaches every control and the resize grip.
void LayoutEditor(IGraphics* g, const EditorModel& model);

}  // namespace orvane_editor
