// The rotary control: caption above, a fixed bitmap face, a pointer and a value arc over a
// 270-degree sweep, and the parameter's display text with its unit below. Vertical drag (fine with
// Shift or Ctrl), wheel, double click to reset, and typing a value after a click on the value text
// or a right click.
#pragma once

#include "framework/graphics/IKnobControlBase.h"
#include "ui/Theme.h"

#include <cstddef>
#include <string>

namespace orvane_ui {

using iplug::igraphics::IKnobControlBase;
using iplug::igraphics::IMouseMod;

class Knob : public IKnobControlBase {
public:
    static constexpr const char* kTooltip =
        "Drag to adjust. Shift for fine control. Click value to type. Double-click knob to reset.";

    Knob(const IBitmap& face, float centreX, float centreY, float radius, int paramIdx, const char* label);

    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseDblClick(float x, float y, const IMouseMod& mod) override;
    void Draw(IGraphics& g) override;
    IRECT GetKnobDragBounds() override;
    /// The value and its text: all that changes the knob's pixels.
    bool GetDrawKey(std::string& key) const override;
    /// The control's rectangle with its caption and value text, however wide they come out.
    IRECT GetDrawnRECT() const override;

    /// The control's rectangle for a knob of centre (cx, cy) and radius r.
    static IRECT BoundsFor(float cx, float cy, float r);
    IRECT LabelRect() const;
    IRECT ValueRect() const;
    IRECT FaceRect() const;
    bool IsLarge() const { return radius > 50.f; }
    /// Pointer angle in degrees clockwise from 12 o'clock for a normalised value.
    static float AngleFor(float value) { return value * 270.f - 135.f; }

private:
    void DrawKnobFace(IGraphics& g, float v);
    void DrawValueText(IGraphics& g);
    /// The parameter's display text with its unit ("" without a parameter).
    void FormatValueText(char* text, size_t size) const;

    float LabelTextSize() const { return IsLarge() ? 24.f : 21.f; }
    float ValueTextSize() const { return IsLarge() ? 29.f : 24.f; }

    IBitmap face;
    float centreX;
    float centreY;
    float radius;
    const char* label;
};

}  // namespace orvane_ui
