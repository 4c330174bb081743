#include "tools/control-scene/ControlScene.h"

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

ParamHost::ParamHost() : IPlugAPIBase(SceneConfig()) {
    DeclareParameters(*this);
}

void ParamHost::DropChanges() {
    iplug::ParamChangeToHost c;
    while (mParamChangesToHost.Pop(c)) {
    }
}

ControlScene::ControlScene(float drawScale, float screenScale) {
    orvane_resources::RegisterEmbeddedResources();
    graphics = std::make_unique<IGraphics>(1400, 910, 60, 1.f);
    IGraphics& g = *graphics;
    g.SetScaleConstraints(0.65f, 1.5f);
    g.SetScreenScale(screenScale);
    g.Resize(1400, 910, drawScale, false);
    g.SetDelegate(&host);
    const bool font = g.LoadFont(kFontId, orvane_resources::kFontTTF);
    const IBitmap background = g.LoadBitmap(orvane_resources::kBackgroundPNG);
    const IBitmap face = g.LoadBitmap(orvane_resources::kKnobFacePNG);
    const IBitmap atlas = g.LoadBitmap(orvane_resources::kButtonStatesPNG);
    ok = font && background.IsValid() && face.IsValid() && atlas.IsValid();
    g.EnableMouseOver(true);
    g.EnableTooltips(true);

    panel = static_cast<Panel*>(g.AttachControl(new Panel(background, IRECT(0, 0, 1400, 910))));
    clean = static_cast<Button*>(g.AttachControl(new Button(atlas, IRECT(980, 41, 1128, 105), kMode, "CLEAN", 0)));
    glue = static_cast<Button*>(g.AttachControl(new Button(atlas, IRECT(1140, 41, 1288, 105), kMode, "GLUE", 1)));
    historyView = static_cast<HistoryView*>(g.AttachControl(new HistoryView(IRECT(56, 137, 970, 368), &history), 100));
    needle = static_cast<GRNeedle*>(
        g.AttachControl(new GRNeedle(IRECT(990, 137, 1344, 368), [this] { return needleClockNs; }), 102));
    static const char* const labels[9] = {"THRESHOLD",    "RATIO",       "ATTACK", "RELEASE", "KNEE",
                                          "DETECTOR HPF", "STEREO LINK", "MIX",    "OUTPUT"};
    for (int i = 0; i < 9; ++i) {
        const bool large = i < 4;
        const float cx = large ? 224.f + 317.f * i : 190.f + 255.f * (i - 4);
        knobs[i] = static_cast<Knob*>(
            g.AttachControl(new Knob(face, cx, large ? 516.f : 731.f, large ? 75.f : 30.f, i, labels[i])));
    }
    active = static_cast<Button*>(g.AttachControl(new Button(atlas, IRECT(77, 814, 295, 872), kActive, "ACTIVE", -1)));
    delta = static_cast<Delta*>(
        g.AttachControl(new Delta(atlas, IRECT(578, 814, 822, 872), [this](bool held) { deltaHeld = held; }), 101));
    levelMatch = static_cast<Button*>(
        g.AttachControl(new Button(atlas, IRECT(1083, 814, 1323, 872), kLevelMatch, "LEVEL MATCH", -1)));
    grip = new ResizeGrip(g.Width(), g.Height());
    g.AttachCornerResizer(grip, iplug::igraphics::EUIResizerMode::Scale, false);
    for (int i = 0; i < kNumParams; ++i) g.SetControlValueFromDelegate(i, host.GetParam(i)->GetNormalized());
}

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
        const double bed = 0.08 + 0.04 * std::sin(t * 7.3) * std::sin(t * 1.9);
        s.inputPeak = std::min(1.0, bed + 0.85 * beat);
        s.gainReductionDb = 9.0 * beat + 1.5 * std::fabs(std::sin(t * 2.1));
        s.outputPeak = s.inputPeak * std::pow(10.0, -s.gainReductionDb / 20.0);
        s.sampleIndex = newestSample - static_cast<uint64_t>(n - 1 - i) * 480;
        s.sampleRate = 48000.0;
    }
}

void ControlScene::StepNeedle(double targetDb, bool newData, double dt) {
    needleClockNs += static_cast<int64_t>(dt * 1e9);
    needle->UpdateNeedle(targetDb, newData, history.count == 0, 0, 0);
}

}  // namespace orvane_scene
