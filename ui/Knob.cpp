#include "ui/Knob.h"

#include "framework/plug/IParam.h"

#include <cmath>
#include <cstdio>

namespace orvane_ui {

namespace {

constexpr float kPi = 3.14159265358979f;
const IColor kTrackOutline(255, 9, 9, 9);
const IColor kTrack(255, 61, 49, 30);
const IColor kValueHighlight(150, 255, 225, 150);
// The display text, a space and the unit.
constexpr size_t kValueTextSize = 2 * iplug::IParam::kMaxTextLen + 2;

}  // namespace

IRECT Knob::BoundsFor(float cx, float cy, float r) {
    return IRECT(cx - r - 35, cy - r - 45, cx + r + 35, cy + r + 70);
}

Knob::Knob(const IBitmap& face, float centreX, float centreY, float radius, int paramIdx, const char* label)
    : IKnobControlBase(BoundsFor(centreX, centreY, radius), paramIdx, 4.0),
      face(face),
      centreX(centreX),
      centreY(centreY),
      radius(radius),
      label(label ? label : "") {
    text = ThemeText(24.f, kCream, EAlign::Center);
    SetTooltip(kTooltip);
}

// Captions clear the value arc's outer edge (radius + 20) by a few units at every scale.
IRECT Knob::LabelRect() const {
    const float r = radius;
    return IRECT(centreX - r - 45, centreY - r - 47, centreX + r + 45, centreY - r - 13);
}

// A small knob's value sits right under its open arc, above the divider that parts the knobs from
// the buttons, so it reads as the knob's and not as a button's caption.
IRECT Knob::ValueRect() const {
    const float r = radius;
    if (!IsLarge()) return IRECT(centreX - r - 30, centreY + r + 1, centreX + r + 30, centreY + r + 47);
    return IRECT(centreX - r - 30, centreY + r + 19, centreX + r + 30, centreY + r + 65);
}

IRECT Knob::FaceRect() const {
    const float h = 1.1f * radius;
    return IRECT(centreX - h, centreY - h, centreX + h, centreY + h);
}

IRECT Knob::GetKnobDragBounds() {
    return IRECT(centreX - radius, centreY - radius, centreX + radius, centreY + radius);
}

void Knob::OnMouseDown(float x, float y, const IMouseMod& mod) {
    if (mod.R || ValueRect().Contains(x, y)) {
        PromptUserInput(ValueRect());
        return;
    }
    IKnobControlBase::OnMouseDown(x, y, mod);
}

void Knob::OnMouseDblClick(float, float, const IMouseMod&) {
    SetValueToDefault();
}

void Knob::Draw(IGraphics& g) {
    DrawShadowedText(g, label, LabelRect(), LabelTextSize(), kCream, EAlign::Center);
    const float v = static_cast<float>(GetValue());
    DrawKnobFace(g, v);
    DrawValueText(g);
}

void Knob::DrawKnobFace(IGraphics& g, float v) {
    const float cx = centreX, cy = centreY, r = radius;
    g.DrawFittedBitmap(face, FaceRect());
    const float a = AngleFor(v);
    const float rad = a * kPi / 180.f;
    const float inner = 0.65f * (r - 7.f), outer = 0.94f * (r - 7.f);
    g.DrawLine(kCream, cx + inner * std::sin(rad), cy - inner * std::cos(rad), cx + outer * std::sin(rad),
               cy - outer * std::cos(rad), 3.2f);
    g.DrawArc(kTrackOutline, cx, cy, r + 13.f, -135.f, 135.f, 14.f);
    g.DrawArc(kTrack, cx, cy, r + 13.f, -135.f, 135.f, 9.f);
    if (v > 0.0001f) {
        g.DrawArc(kAmber.WithAlpha(22), cx, cy, r + 13.f, -135.f, a, 21.f);
        g.DrawArc(kAmber, cx, cy, r + 13.f, -135.f, a, 9.f);
        g.DrawArc(kValueHighlight, cx, cy, r + 11.f, -135.f, a, 1.2f);
    }
}

void Knob::FormatValueText(char* text, size_t size) const {
    text[0] = '\0';
    const iplug::IParam* p = GetParam();
    if (!p) return;
    char display[iplug::IParam::kMaxTextLen];
    if (p->GetDisplay(p->Value(), display, sizeof display) < 0) display[0] = '\0';
    const char* unit = p->GetLabel();
    // A ratio's ":1" joins its number ("2.0:1"); units are set apart ("-18.0 dB").
    if (unit && *unit)
        std::snprintf(text, size, unit[0] == ':' ? "%s%s" : "%s %s", display, unit);
    else
        std::snprintf(text, size, "%s", display);
}

void Knob::DrawValueText(IGraphics& g) {
    if (!GetParam()) return;
    char text[kValueTextSize];
    FormatValueText(text, sizeof text);
    DrawShadowedText(g, text, ValueRect(), ValueTextSize(), kAmber, EAlign::Center);
}

bool Knob::GetDrawKey(std::string& key) const {
    const double v = GetValue();
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
    char text[kValueTextSize];
    FormatValueText(text, sizeof text);
    key += text;
    return true;
}

IRECT Knob::GetDrawnRECT() const {
    IRECT r = rect.Union(LabelRect()).Union(ValueRect());
    const IGraphics* g = GetUI();
    if (!g) return r;
    // Texts are centred in their rectangles and may overrun them; the shadow sits one unit off, and
    // glyphs may reach a little past their advance.
    const auto addText = [&](const char* text, const IRECT& rect, float size) {
        IRECT box = rect;
        g->MeasureText(ThemeText(size, kCream, EAlign::Center), text, box);
        if (!box.Empty()) r = r.Union(box.GetPadded(0.25f * size).GetTranslated(0.5f, 0.5f).GetPadded(0.5f));
    };
    addText(label, LabelRect(), LabelTextSize());
    char text[kValueTextSize];
    FormatValueText(text, sizeof text);
    addText(text, ValueRect(), ValueTextSize());
    return r;
}

}  // namespace orvane_ui
