/*
 * Builds the editor in two steps: a drawing surface bound to its delegate, then the controls
 * placed on it at fixed design coordinates. Fonts and bitmaps are loaded before the controls that
 * take them. Controls that need later access get a tag, and attachment order matters because later
 * controls lie on top.
 */
#include "editor/EditorLayout.h"

#include "editor/EditorSizePolicy.h"
#include "framework/plug/IPlugAPIBase.h"
#include "resources/OrvaneResources.h"
#include "ui/Controls.h"

namespace orvane_editor {

using iplug::igraphics::IBitmap;
using iplug::igraphics::IRECT;
using namespace orvane_ui;

namespace {

// Chooses no value itself: the mode buttons pass 0 and 1, so both can share one parameter, while
// the lone switches pass -1.
Button* SwitchButton(const IBitmap& plates, const IRECT& r, const ParamControl& c, int radioValue) {
    return new Button(plates, r, c.param, c.caption, radioValue, c.tooltip);
}

}  // namespace

IGraphics* MakeEditorGraphics(iplug::IPlugAPIBase& delegate) {
    // Handed back as a raw pointer, so the caller takes charge of it.
    auto* g = new IGraphics(editor_size::kDesignWidth, editor_size::kDesignHeight, 1.f);
    g->SetDelegate(&delegate);
    return g;
}

void LayoutEditor(IGraphics* g, const EditorModel& model) {
    orvane_resources::RegisterEmbeddedResources();
    g->LoadFont(kFontId, orvane_resources::kFontTTF);
    const IBitmap background = g->LoadBitmap(orvane_resources::kBackgroundPNG);
    const IBitmap face = g->LoadBitmap(orvane_resources::kKnobFacePNG);
    const IBitmap plates = g->LoadBitmap(orvane_resources::kButtonStatesPNG);
    g->SetScaleConstraints(editor_size::kMinScale, editor_size::kMaxScale);

    g->AttachControl(new Panel(background, IRECT(0, 0, 1400, 910)));
    g->AttachControl(SwitchButton(plates, IRECT(980, 41, 1128, 105), model.modes[0], 0));
    g->AttachControl(SwitchButton(plates, IRECT(1140, 41, 1288, 105), model.modes[1], 1));
    g->AttachControl(new HistoryView(IRECT(56, 137, 970, 368), model.history), kCtrlTagHistory);
    g->AttachControl(new GRNeedle(IRECT(990, 137, 1344, 368), model.needleClock), kCtrlTagGRNeedle);
    // Four large knobs above five small ones.
    for (int i = 0; i < EditorModel::kNumKnobs; ++i) {
        const bool large = i < 4;
        // Centres run 224, 541, 858, 1175 in the large row and 190, 445, 700, 955, 1210 in the
        // small one. A change to the knob count or the split at 4 needs new spacing here.
        const float cx = large ? 224.f + 317.f * i : 190.f + 255.f * (i - 4);
        const ParamControl& k = model.knobs[i];
        auto* knob = new Knob(face, cx, large ? 516.f : 731.f, large ? 75.f : 30.f, k.param, k.caption);
        if (k.tooltip) knob->SetTooltip(k.tooltip);
        g->AttachControl(knob);
    }
    g->AttachControl(SwitchButton(plates, IRECT(77, 814, 295, 872), model.active, -1));
    g->AttachControl(new Delta(plates, IRECT(578, 814, 822, 872), model.setDeltaHeld), kCtrlTagDelta);
    g->AttachControl(SwitchButton(plates, IRECT(1083, 814, 1323, 872), model.levelMatch, -1));
    // Last, so that its open list lies over every other control.
    g->AttachControl(new PresetSelector(kPresetSelectorRect, model.presets), kCtrlTagPresets);
    g->AttachCornerResizer(new ResizeGrip(g->Width(), g->Height()));
}

}  // namespace orvane_editor
