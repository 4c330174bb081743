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

// What the switches do, shown when the pointer rests on them.
inline constexpr const char* kCleanTooltip =
    "CLEAN: peak detection with one attack/release follower. Precise and transparent.";
inline constexpr const char* kGlueTooltip =
    "GLUE: RMS detection with a program-dependent release. Smooth, cohesive bus compression.";
inline constexpr const char* kActiveTooltip =
    "Switches the compressor in or out with a click-free crossfade. Off passes the signal unchanged.";
inline constexpr const char* kLevelMatchTooltip =
    "Makes up the level the compression takes away, to compare at equal loudness.";

// Controls the idle refresh finds again.
enum ECtrlTags { kCtrlTagHistory = 100, kCtrlTagDelta = 101, kCtrlTagGRNeedle = 102, kCtrlTagPresets = 103 };

// The preset selector's place in the header, between the caption and the mode switches.
inline constexpr iplug::igraphics::IRECT kPresetSelectorRect{630, 45, 960, 101};

// What the controls are given of the plug-in.
struct EditorModel {
    // The parameters the knobs edit, large row first (threshold, ratio, attack, release), then the
    // small row (knee, detector high-pass, stereo link, mix, output); and those of the switches.
    int knobParams[9] = {};
    int modeParam = 0;
    int activeParam = 0;
    int levelMatchParam = 0;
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
