/*
 * Builds the editor's controls on a 1400 x 910 graphics context and feeds them values without a
 * real host. The constructor lays the editor out from a model, then finds the controls by attach
 * index or tag and keeps the verdict in ok. The model's callbacks capture this and it points at
 * the history member, so the scene must stay at one address while the controls can use them.
 * Parameter values travel through the host's parameters to the controls, while history and needle
 * time come from members that the model reaches.
 */
#include "tools/control-scene/ControlScene.h"

#include "editor/EditorLayout.h"
#include "plugin/EditorParameters.h"
#include "plugin/FactoryPresets.h"
#include "plugin/Parameters.h"
#include "resources/OrvaneResources.h"

#include <cmath>

namespace orvane_scene {

using namespace orvane_ui;

namespace {

iplug::Config SceneConfig() {
    iplug::Config c;
    c.nParams = kNumParams;
    return c;
}

}  // namespace

// The base class takes the parameter count first; the parameters are declared afterwards, on the
// finished base.
ParamHost::ParamHost() : IPlugAPIBase(SceneConfig()) {
    DeclareParameters(*this);
}

// Pops until the queue reports empty, discarding each change.
void ParamHost::DropChanges() {
    iplug::ParamChangeToHost c;
    while (paramChangesToHost.Pop(c)) {
    }
}

ControlScene::ControlScene(float drawScale, float screenScale) {
    orvane_resources::RegisterEmbeddedResources();
    graphics = std::make_unique<IGraphics>(1400, 910, 1.f);
    IGraphics& g = *graphics;
    g.SetScaleConstraints(0.65f, 1.5f);
    g.SetScreenScale(screenScale);
    g.Resize(1400, 910, drawScale);
    g.SetDelegate(&host);
    // The editor's own layout, so that pictures and timings show exactly what a host shows.
    orvane_editor::EditorModel model;
    BindEditorParameters(model);
    model.history = &history;
    model.setDeltaHeld = [this](bool held) { deltaHeld = held; };
    model.needleClock = [this] { return needleClockNs; };
    // The plug-in's factory presets and one user preset; loads and saves change nothing.
    model.presets.list = [] {
        std::vector<PresetEntry> entries;
        for (const FactoryPreset& preset : FactoryPresets()) entries.push_back({preset.name, true});
        entries.push_back({"My Drum Bus", false});
        return entries;
    };
    model.presets.status = [this] { return presetStatus; };
    orvane_editor::LayoutEditor(&g, model);

    // Controls in attach order: panel, CLEAN, GLUE, history, needle, nine knobs, ACTIVE, DELTA,
    // LEVEL MATCH, presets.
    panel = dynamic_cast<Panel*>(g.GetControl(0));
    clean = dynamic_cast<Button*>(g.GetControl(1));
    glue = dynamic_cast<Button*>(g.GetControl(2));
    historyView = dynamic_cast<HistoryView*>(g.GetControlWithTag(orvane_editor::kCtrlTagHistory));
    needle = dynamic_cast<GRNeedle*>(g.GetControlWithTag(orvane_editor::kCtrlTagGRNeedle));
    // Panel, CLEAN, GLUE, history and needle hold indices 0 to 4, so the knobs hold 5 to 13 and
    // ACTIVE follows at 14.
    for (int i = 0; i < 9; ++i) knobs[i] = dynamic_cast<Knob*>(g.GetControl(5 + i));
    active = dynamic_cast<Button*>(g.GetControl(14));
    delta = dynamic_cast<Delta*>(g.GetControlWithTag(orvane_editor::kCtrlTagDelta));
    levelMatch = dynamic_cast<Button*>(g.GetControl(16));
    grip = dynamic_cast<ResizeGrip*>(g.GetCornerResizer());
    presets = dynamic_cast<PresetSelector*>(g.GetControlWithTag(orvane_editor::kCtrlTagPresets));
    // A cast gives null for a control that is absent or of another type, so a changed attach order
    // shows up here. The list above makes 5 + 9 + 3 + 1 = 18 controls; the grip is fetched
    // separately. A control added to the layout needs this count and the indices above updated.
    ok = g.GetFont(kFontId) && panel && clean && glue && historyView && needle && active && delta && levelMatch &&
         grip && presets && g.NControls() == 18;
    for (Knob* k : knobs) ok = ok && k;
    for (int i = 0; i < kNumParams; ++i) g.SetControlValueFromDelegate(i, host.GetParam(i)->GetNormalized());
}

// An index without a parameter is ignored. The controls receive the value read back from the
// parameter, normalized, and not the raw argument.
void ControlScene::SetParam(int paramIdx, double value) {
    iplug::IParam* p = host.GetParam(paramIdx);
    if (!p) return;
    p->Set(value);
    graphics->SetControlValueFromDelegate(paramIdx, p->GetNormalized());
}

void ControlScene::FillHistory(int n, uint64_t newestSample, double phase) {
    history.count = n;
    for (int i = 0; i < n; ++i) {
        orvane::MeterSnapshot& s = history.records[i];
        s = {};
        const double t = (i + phase) * 0.01;
        // Kicks every 0.5 s over a bed, and the compressor's reduction following them.
        const double beat = std::exp(-std::fmod(t, 0.5) * 9.0);
        // The bed stays between 0.04 and 0.12, so with a full kick the peak reaches at most 0.12 +
        // 0.85 = 0.97.
        const double bed = 0.08 + 0.04 * std::sin(t * 7.3) * std::sin(t * 1.9);
        s.inputPeak = std::min(1.0, bed + 0.85 * beat);
        s.gainReductionDb = 9.0 * beat + 1.5 * std::fabs(std::sin(t * 2.1));
        s.outputPeak = s.inputPeak * std::pow(10.0, -s.gainReductionDb / 20.0);
        // 480 samples are 10 ms at 48 kHz. With n = 3 and newestSample = 96000 the records get
        // 95040, 95520 and 96000. newestSample must be at least (n - 1) * 480, or the unsigned
        // subtraction wraps.
        s.sampleIndex = newestSample - static_cast<uint64_t>(n - 1 - i) * 480;
        s.sampleRate = 48000.0;
    }
}

void ControlScene::StepNeedle(double targetDb, bool newData, double dt) {
    // The clock moves before the update, so a read through needleClock during it sees the new
    // time; dt = 0.016 adds 16,000,000 ns.
    needleClockNs += static_cast<int64_t>(dt * 1e9);
    needle->UpdateNeedle(targetDb, newData, history.count == 0, 0, 0);
}

}  // namespace orvane_scene
