// The surface's controls: attachment, drawing order, mouse and key routing, the text entry, the
// resize gesture, and the edit gestures that carry control values to the plug-in and the host.
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugAPIBase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace iplug::igraphics {

namespace {
// The tooltip's border is stroked on its rectangle's edges: half of it, and its anti-aliasing, lie
// outside. Redrawing only the rectangle would leave an outline behind.
IRECT TooltipBounds(const IRECT& r, float drawScale) {
    return r.GetPadded(1.f / std::max(drawScale, 0.01f));
}

// Pixels of a rectangle of the canvas, row after row.
void CopyOut(const raster::Canvas& canvas, const raster::PixelRect& r, std::vector<uint32_t>& out) {
    const size_t w = static_cast<size_t>(r.x1 - r.x0);
    out.resize(w * static_cast<size_t>(r.y1 - r.y0));
    for (int y = r.y0; y < r.y1; ++y)
        std::memcpy(&out[static_cast<size_t>(y - r.y0) * w], canvas.Row(y) + r.x0, sizeof(uint32_t) * w);
}

// The part `part` of pixels kept from rectangle `r` (which holds it).
const uint32_t* KeptRow(const std::vector<uint32_t>& kept, const raster::PixelRect& r, const raster::PixelRect& part,
                        int y) {
    return &kept[static_cast<size_t>(y - r.y0) * static_cast<size_t>(r.x1 - r.x0) +
                 static_cast<size_t>(part.x0 - r.x0)];
}

void CopyIn(const raster::Canvas& canvas, const std::vector<uint32_t>& kept, const raster::PixelRect& r,
            const raster::PixelRect& part) {
    for (int y = part.y0; y < part.y1; ++y)
        std::memcpy(canvas.Row(y) + part.x0, KeptRow(kept, r, part, y),
                    sizeof(uint32_t) * static_cast<size_t>(part.x1 - part.x0));
}

bool SameAsKept(const raster::Canvas& canvas, const std::vector<uint32_t>& kept, const raster::PixelRect& r,
                const raster::PixelRect& part) {
    for (int y = part.y0; y < part.y1; ++y)
        if (std::memcmp(canvas.Row(y) + part.x0, KeptRow(kept, r, part, y),
                        sizeof(uint32_t) * static_cast<size_t>(part.x1 - part.x0)) != 0)
            return false;
    return true;
}
}  // namespace

const iplug::IParam* IGraphics::GetParamFromDelegate(int paramIdx) const {
    return delegate ? delegate->GetParam(paramIdx) : nullptr;
}

double IGraphics::Now() const {
    if (clock) return clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- Controls --------------------------------------------------------------------------------------

IControl* IGraphics::AttachControl(IControl* control, int tag) {
    if (!control) return nullptr;
    control->SetUI(this);
    control->SetTag(tag);
    controls.emplace_back(control);
    control->OnAttached();
    control->SetDirty(false);
    return control;
}

void IGraphics::AttachCornerResizer(ICornerResizerControl* control) {
    if (!control) return;
    cornerResizer.reset(control);
    control->SetUI(this);
    control->OnAttached();
    control->OnRescale();
    control->SetDirty(false);
}

IControl* IGraphics::GetControl(int idx) const {
    return idx >= 0 && idx < NControls() ? controls[static_cast<size_t>(idx)].get() : nullptr;
}

IControl* IGraphics::GetControlWithTag(int tag) const {
    if (tag == kNoTag) return nullptr;
    for (const auto& c : controls)
        if (c->GetTag() == tag) return c.get();
    return nullptr;
}

const char* IGraphics::GetTooltip() const {
    if (!mouseOver) return "";
    return mouseOver->GetTooltip();
}

IControl* IGraphics::GetMouseControl(float x, float y) const {
    if (cornerResizer && cornerResizer->GetRECT().Contains(x, y)) return cornerResizer.get();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if (!(*it)->GetIgnoreMouse() && (*it)->GetRECT().Contains(x, y)) return it->get();
    return nullptr;
}

void IGraphics::OnScaleChanged() {
    // A tooltip placed for the old scale goes; the whole surface is drawn again anyway.
    tooltipText.clear();
    tooltipRect = IRECT();
    tooltipDirty = false;
    for (auto& c : controls) c->OnRescale();
    if (cornerResizer) cornerResizer->OnRescale();
    InvalidateLayers();
    allDirty = true;
}

// ---- Values and edit gestures ------------------------------------------------------------------------

void IGraphics::SendControlValueToParam(IControl& control) {
    const int paramIdx = control.GetParamIdx();
    if (paramIdx == kNoParameter) return;
    const double value = control.GetValue();
    // The control itself is marked for redrawing already.
    SetControlValueFromDelegate(paramIdx, value);
    const IParam* param = delegate ? delegate->GetParam(paramIdx) : nullptr;
    if (!param) return;
    if (std::find(openGestures.begin(), openGestures.end(), paramIdx) == openGestures.end()) {
        delegate->BeginInformHostOfParamChangeFromUI(paramIdx);
        openGestures.push_back(paramIdx);
    }
    delegate->SendParameterPlainValueFromUI(paramIdx, param->FromNormalized(value));
    // A value sent outside a press, a wheel burst or an entry is an edit of its own.
    if (interaction == EInteraction::None) EndParamGestures();
}

void IGraphics::SetControlValueFromDelegate(int paramIdx, double normalizedValue) {
    for (auto& c : controls)
        if (c->GetParamIdx() == paramIdx) {
            c->SetValue(normalizedValue);
            c->SetDirty(false);
        }
}

void IGraphics::EndParamGestures() {
    if (delegate)
        for (int paramIdx : openGestures) delegate->EndInformHostOfParamChangeFromUI(paramIdx);
    openGestures.clear();
}

void IGraphics::EndWheelGesture() {
    if (interaction != EInteraction::Wheel) return;
    interaction = EInteraction::None;
    wheelControl = nullptr;
    EndParamGestures();
}

// ---- Mouse and keys -------------------------------------------------------------------------------

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
    EndWheelGesture();
    if (textEntry) {
        if (textEntry->GetRECT().Contains(x, y)) return;
        CancelTextEntry();
    }
    if (IControl* c = BeginPress(x, y)) c->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
    EndWheelGesture();
    // The first click of a double click may have opened the entry (a click on a value text); the
    // double click itself belongs to the control below.
    CancelTextEntry();
    if (IControl* c = BeginPress(x, y)) c->OnMouseDblClick(x, y, mod);
}

IControl* IGraphics::BeginPress(float x, float y) {
    lastDownX = x, lastDownY = y;
    IControl* c = GetMouseControl(x, y);
    mouseCapture = c;
    if (c) interaction = EInteraction::Press;
    return c;
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
    resizing = false;
    IControl* c = mouseCapture;
    mouseCapture = nullptr;
    if (c) c->OnMouseUp(x, y, mod);
    if (interaction == EInteraction::Press) interaction = EInteraction::None;
    EndParamGestures();
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
    if (resizing) {
        UpdateResize(x, y);
        return;
    }
    if (mouseCapture) mouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
    IControl* c = GetMouseControl(x, y);
    if (c != mouseOver) {
        EndWheelGesture();
        if (mouseOver) mouseOver->OnMouseOut();
        mouseOver = c;
    }
    if (c) c->OnMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut() {
    EndWheelGesture();
    if (mouseOver) mouseOver->OnMouseOut();
    mouseOver = nullptr;
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
    IControl* c = GetMouseControl(x, y);
    if (interaction == EInteraction::Wheel && c != wheelControl) EndWheelGesture();
    if (!c) return;
    if (interaction == EInteraction::None) {
        interaction = EInteraction::Wheel;
        wheelControl = c;
    }
    if (interaction == EInteraction::Wheel) lastWheelTime = Now();
    c->OnMouseWheel(x, y, mod, d);
}

void IGraphics::OnIdle() {
    if (interaction == EInteraction::Wheel && Now() - lastWheelTime >= kWheelGestureQuietSeconds) EndWheelGesture();
}

bool IGraphics::OnKeyDown(const IKeyPress& key) {
    if (!textEntry) return false;
    switch (textEntry->OnKeyDown(key)) {
        case ITextEntry::EResult::Commit:
            CommitTextEntry();
            return true;
        case ITextEntry::EResult::Cancel:
            CancelTextEntry();
            return true;
        case ITextEntry::EResult::Handled:
            textEntryDirty = true;
            return true;
        case ITextEntry::EResult::Ignored:
            return false;
    }
    return false;
}

// ---- Cursor and resizing ---------------------------------------------------------------------------

ECursor IGraphics::SetMouseCursor(ECursor newCursor) {
    const ECursor previous = cursor;
    cursor = newCursor;
    return previous;
}

void IGraphics::StartResizeGesture() {
    resizing = true;
    // Pointer and scale at the press, in unscaled window units, so the drag scales relative to them.
    resizeStartScale = drawScale;
    resizeStartX = lastDownX * drawScale;
    resizeStartY = lastDownY * drawScale;
}

void IGraphics::UpdateResize(float x, float y) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The axis that moved further, relative to the size, decides, with its sign: a drag straight
    // left or up shrinks as a drag right or down grows.
    const float byX = (x * drawScale - resizeStartX) / w, byY = (y * drawScale - resizeStartY) / h;
    ResizeFromUI(width, height, resizeStartScale + (std::fabs(byX) >= std::fabs(byY) ? byX : byY));
}

void IGraphics::ResizeFromUI(int newWidth, int newHeight, float newDrawScale) {
    if (scaleRequest && newWidth == width && newHeight == height) {
        scaleRequest(newDrawScale);
        return;
    }
    Resize(newWidth, newHeight, newDrawScale);
    if (!delegate) return;
    delegate->EditorResizeFromUI(PixelWidth(), PixelHeight());
}

// ---- Text entry -----------------------------------------------------------------------------------

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                                int maxLength) {
    textEntry = std::make_unique<ITextEntry>(control, text, bounds, str, maxLength);
    textEntryDirty = true;
}

void IGraphics::CancelTextEntry() {
    if (!textEntry) return;
    const IRECT r = textEntry->GetRECT();
    textEntry.reset();
    // What the field covered is drawn again.
    for (auto& c : controls)
        if (!c->GetRECT().Intersect(r).Empty()) c->SetDirty(false);
}

void IGraphics::CommitTextEntry() {
    if (!textEntry) return;
    IControl& control = textEntry->GetControl();
    const std::string text = textEntry->GetString();
    CancelTextEntry();
    const EInteraction previous = interaction;
    interaction = EInteraction::Entry;
    control.OnTextEntryCompletion(text.c_str());
    interaction = previous;
    EndParamGestures();
}

// ---- Drawing ----------------------------------------------------------------------------------------

bool IGraphics::IsDirty() const {
    if (allDirty || textEntryDirty || tooltipDirty) return true;
    if (cornerResizer && cornerResizer->IsDirty()) return true;
    return std::any_of(controls.begin(), controls.end(), [](const auto& c) { return c->IsDirty(); });
}

void IGraphics::DrawControls() {
    const raster::PixelRect full = clip;
    for (auto& c : controls) {
        if (c->HasStaticLayer()) {
            // The control's own rectangle only, as a redraw of it alone clips; the rest of the
            // surface is drawn anyway.
            PathClipRegion(c->GetRECT());
            DrawStaticPart(*c, true);
            c->DrawDynamic(*this);
            clip = full;
        } else {
            DrawControl(*c);
        }
        c->ClearDirty();
    }
    if (cornerResizer) {
        cornerResizer->Draw(*this);
        cornerResizer->ClearDirty();
    }
    if (textEntry) textEntry->Draw(*this);
    textEntryDirty = false;
    DrawTooltip();
}

IGraphics::StaticLayer* IGraphics::LayerOf(const IControl* control) {
    for (StaticLayer& l : staticLayers)
        if (l.control == control) return &l;
    if (!control || !control->HasStaticLayer()) return nullptr;
    staticLayers.push_back(StaticLayer{control, {}, {}, {}, false});
    return &staticLayers.back();
}

void IGraphics::KeepLayer(StaticLayer& layer) {
    layer.rect = clip.Empty() ? raster::PixelRect{} : clip;
    CopyOut(canvas, layer.rect, layer.pixels);
    layer.valid = !clip.Empty();
}

void IGraphics::DrawStaticPart(IControl& c, bool keep) {
    StaticLayer* layer = LayerOf(&c);
    if (!layer || !keep || clip.Empty()) {
        if (layer) layer->valid = false;
        c.DrawStatic(*this);
        return;
    }
    // The static part is drawn over what lies under it and nothing else: over the same pixels it
    // comes out as kept.
    if (layer->valid && layer->rect == clip && SameAsKept(canvas, layer->under, clip, clip)) {
        RestoreLayer(*layer, clip);
        return;
    }
    CopyOut(canvas, clip, layer->under);
    c.DrawStatic(*this);
    KeepLayer(*layer);
}

void IGraphics::RestoreLayer(const StaticLayer& layer, const raster::PixelRect& part) {
    CopyIn(canvas, layer.pixels, layer.rect, part);
}

void IGraphics::InvalidateLayers() {
    for (StaticLayer& l : staticLayers) l.valid = false;
    for (KeptDrawing& k : keptDrawings) k.valid = false;
}

IGraphics::KeptDrawing& IGraphics::KeptDrawingOf(const IControl* control) {
    for (KeptDrawing& k : keptDrawings)
        if (k.control == control) return k;
    keptDrawings.push_back(KeptDrawing{control, {}, {}, {}, {}, false});
    return keptDrawings.back();
}

void IGraphics::DrawControl(IControl& c) {
    drawKey.clear();
    if (!c.GetDrawKey(drawKey)) {
        c.Draw(*this);
        return;
    }
    const raster::PixelRect whole = ToPixelRect(c.GetDrawnRECT());
    const raster::PixelRect part = whole.Intersect(clip);
    if (part.Empty()) return;  // all it would draw lies outside the clip
    KeptDrawing& k = KeptDrawingOf(&c);
    // Drawing is a function of the state and of each pixel under it: the same inputs give the same
    // pixels, in any part of the rectangle.
    if (k.valid && k.rect == whole && k.key == drawKey && SameAsKept(canvas, k.under, whole, part)) {
        CopyIn(canvas, k.drawn, whole, part);
        return;
    }
    // Kept only from a whole drawing, which nothing clipped.
    const bool keep = part == whole;
    if (keep) CopyOut(canvas, whole, k.under);
    c.Draw(*this);
    if (!keep) return;
    CopyOut(canvas, whole, k.drawn);
    k.rect = whole;
    k.key = drawKey;
    k.valid = true;
}

void IGraphics::DrawControlsIn(const IRECT& area) {
    PathClipRegion(area);
    AddDrawnRegion(clip);
    // A control with a kept layer redrawn alone: its layer stands for everything up to its static part.
    size_t first = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        IControl& c = *controls[i];
        if (!c.HasStaticLayer() || !(c.GetDynamicRECT() == area)) continue;
        StaticLayer* layer = LayerOf(&c);
        if (layer && layer->valid && layer->rect.Intersect(clip) == clip) {
            RestoreLayer(*layer, clip);
            c.DrawDynamic(*this);
            first = i + 1;
        }
        break;
    }
    // From blank, as a whole render starts: pixels the controls cover only in part (the last row at
    // a fractional scale) then come out the same. A restored layer has already set every pixel.
    if (first == 0) Clear(IColor(0, 0, 0, 0));
    for (size_t i = first; i < controls.size(); ++i) {
        IControl& c = *controls[i];
        if (c.GetRECT().Intersect(area).Empty()) continue;
        if (c.HasStaticLayer()) {
            // Kept only when the whole rectangle was drawn; a part drawn over something else that
            // changed leaves the kept pixels stale.
            DrawStaticPart(c, c.GetRECT() == area);
            c.DrawDynamic(*this);
        } else {
            DrawControl(c);
        }
    }
    if (cornerResizer && !cornerResizer->GetRECT().Intersect(area).Empty()) cornerResizer->Draw(*this);
    if (textEntry && !textEntry->GetRECT().Intersect(area).Empty()) textEntry->Draw(*this);
    if (IsTooltipShown() && !TooltipBounds(tooltipRect, drawScale).Intersect(area).Empty()) DrawTooltip();
    PathClipRegion();
}

void IGraphics::DrawAll() {
    PathClipRegion();
    AddDrawnRegion(clip);
    DrawControls();
    allDirty = false;
    tooltipDirty = false;
}

void IGraphics::AddDrawnRegion(const raster::PixelRect& r) {
    if (r.Empty()) return;
    raster::PixelRect merged = r;
    // Overlapping rectangles become one, so no pixel is presented twice.
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < drawnRects.size(); ++i) {
            const raster::PixelRect& d = drawnRects[i];
            if (d.x0 < merged.x1 && merged.x0 < d.x1 && d.y0 < merged.y1 && merged.y0 < d.y1) {
                merged = {std::min(d.x0, merged.x0), std::min(d.y0, merged.y0), std::max(d.x1, merged.x1),
                          std::max(d.y1, merged.y1)};
                drawnRects.erase(drawnRects.begin() + static_cast<std::ptrdiff_t>(i));
                again = true;
                break;
            }
        }
    }
    drawnRects.push_back(merged);
}

std::vector<raster::PixelRect> IGraphics::TakeDrawnRegions() {
    std::vector<raster::PixelRect> rects;
    rects.swap(drawnRects);
    return rects;
}

// ---- Tooltip ------------------------------------------------------------------------------------------

void IGraphics::ShowTooltip(const char* text, float x, float y) {
    if (!text || !*text || fonts.empty()) {
        HideTooltip();
        return;
    }
    if (IsTooltipShown() && tooltipText == text) return;
    HideTooltip();
    // One on-screen size at every draw scale: the design size shrinks as the scale grows.
    const float unit = 1.f / std::max(drawScale, 0.01f);
    const IText style(kTooltipTextSize * unit, kColorBlack, fonts.begin()->first.c_str(), EAlign::Near);
    IRECT measured;
    const float textWidth = MeasureText(style, text, measured);
    const float w = textWidth + 12.f * unit, h = (kTooltipTextSize + 8.f) * unit;
    // Below and to the right of the pointer, moved inside the surface where it would not fit.
    float l = x + 12.f * unit, t = y + 18.f * unit;
    l = std::clamp(l, 0.f, std::max(0.f, static_cast<float>(width) - w));
    if (t + h > static_cast<float>(height)) t = std::max(0.f, y - 8.f * unit - h);
    tooltipText = text;
    tooltipRect = IRECT(l, t, l + w, t + h);
    tooltipDirty = true;
}

void IGraphics::HideTooltip() {
    if (!IsTooltipShown()) return;
    const IRECT covered = TooltipBounds(tooltipRect, drawScale);
    tooltipText.clear();
    tooltipRect = IRECT();
    tooltipDirty = false;
    // What the tooltip covered is drawn again.
    if (!allDirty) DrawControlsIn(covered);
}

void IGraphics::DrawTooltip() {
    if (!IsTooltipShown()) return;
    const float unit = 1.f / std::max(drawScale, 0.01f);
    FillRect(IColor(255, 255, 255, 225), tooltipRect);
    DrawRoundRect(IColor(255, 60, 60, 60), tooltipRect, 0.f, unit);
    const IText style(kTooltipTextSize * unit, kColorBlack, fonts.begin()->first.c_str(), EAlign::Near);
    DrawText(style, tooltipText.c_str(), tooltipRect.GetInset(6.f * unit));
    tooltipDirty = false;
}

void IGraphics::Draw() {
    if (allDirty) {
        DrawAll();
        return;
    }
    std::vector<IRECT> areas;
    for (auto& c : controls) {
        if (!c->IsDirty()) continue;
        // Over a kept layer only the moving part is drawn again.
        const StaticLayer* layer = c->HasStaticLayer() ? LayerOf(c.get()) : nullptr;
        areas.push_back(layer && layer->valid ? c->GetDynamicRECT() : c->GetRECT());
    }
    if (cornerResizer && cornerResizer->IsDirty()) areas.push_back(cornerResizer->GetRECT());
    if (textEntryDirty && textEntry) areas.push_back(textEntry->GetRECT());
    if (tooltipDirty) areas.push_back(TooltipBounds(tooltipRect, drawScale));
    for (const IRECT& a : areas) DrawControlsIn(a);
    tooltipDirty = false;
    for (auto& c : controls) c->ClearDirty();
    if (cornerResizer) cornerResizer->ClearDirty();
    textEntryDirty = false;
}

}  // namespace iplug::igraphics
