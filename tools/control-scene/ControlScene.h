// Every control of the editor at its place on the 1400 x 910 canvas, drawn offscreen from the
// embedded artwork, with the plug-in's parameters behind it and a needle clock the caller drives.
// The theme sheet and the drawing benchmark use it to show and time the controls as the editor
// shows them.
#pragma once

#include "dsp/MeterHistory.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugAPIBase.h"
#include "ui/Controls.h"

#include <cstdint>
#include <memory>

namespace orvane_scene {

using iplug::igraphics::IGraphics;

/// The plug-in side of the scene: the twelve parameters; changes sent towards a host are dropped.
class ParamHost : public iplug::IPlugAPIBase {
public:
    ParamHost();
    /// Forgets the changes queued for a host.
    void DropChanges();
};

class ControlScene {
public:
    /// A scene at a draw scale and monitor scale; false from Ok() when the font or artwork is missing.
    explicit ControlScene(float drawScale = 1.f, float screenScale = 1.f);

    bool Ok() const { return ok; }
    IGraphics& Graphics() { return *graphics; }

    /// Sets a parameter (in its own units) and shows it on its controls.
    void SetParam(int paramIdx, double value);
    /// Fills the history with n records of 10 ms at 48 kHz ending at newestSample, of a drum-like
    /// envelope shifted by phase.
    void FillHistory(int n, uint64_t newestSample, double phase);
    /// Advances the needle's clock by dt seconds and gives it one idle update.
    void StepNeedle(double targetDb, bool newData, double dt);

    ParamHost host;
    orvane::MeterHistory history;
    bool deltaHeld = false;
    orvane_ui::Panel* panel = nullptr;
    orvane_ui::Button* clean = nullptr;
    orvane_ui::Button* glue = nullptr;
    orvane_ui::Button* active = nullptr;
    orvane_ui::Button* levelMatch = nullptr;
    orvane_ui::HistoryView* historyView = nullptr;
    orvane_ui::GRNeedle* needle = nullptr;
    orvane_ui::Knob* knobs[9] = {};
    orvane_ui::Delta* delta = nullptr;
    orvane_ui::ResizeGrip* grip = nullptr;
    orvane_ui::PresetSelector* presets = nullptr;
    /// What the selector shows: the factory presets' names, a user preset, the current one.
    orvane_ui::PresetStatus presetStatus{{"Mix Bus Glue", true}, false};

private:
    std::unique_ptr<IGraphics> graphics;
    int64_t needleClockNs = 0;
    bool ok = false;
};

}  // namespace orvane_scene
