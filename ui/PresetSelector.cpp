/*
 * Shows the preset bar with its drop-down list and turns clicks, wheel turns and typed names into
 * calls on the plug-in's actions. Entries and status are pulled through those actions into the
 * model, which works out the current preset and the target of a step. Drawing and hit tests share
 * the same rectangle functions, so what is seen and what is clicked agree. These start from box,
 * the plate's fixed place, because the control's own rectangle grows while the list is open.
 */
#include "ui/PresetSelector.h"

#include "framework/graphics/IGraphics.h"

#include <algorithm>

namespace orvane_ui {

namespace {

constexpr float kArrowWidth = 40.f;
constexpr float kNameSize = 22.f;
constexpr float kRowTextSize = 20.f;
const IColor kPlate(255, 24, 21, 17);
const IColor kPlateEdge(255, 92, 80, 62);
const IColor kListFill(245, 20, 18, 15);
const IColor kHoverFill(255, 61, 49, 30);

// The text cut with "..." to fit a width.
std::string Fitted(IGraphics& g, const IText& style, const std::string& text, float width) {
    IRECT box;
    if (g.MeasureText(style, text.c_str(), box) <= width) return text;
    std::string cut = text;
    // Drops one char at a time and measures again with the dots included, so the result is the
    // longest cut that fits.
    while (!cut.empty()) {
        cut.pop_back();
        const std::string candidate = cut + "...";
        if (g.MeasureText(style, candidate.c_str(), box) <= width) return candidate;
    }
    return "...";
}

}  // namespace

PresetSelector::PresetSelector(const IRECT& bounds, PresetActions actions)
    : IControl(bounds), box(bounds), actions(std::move(actions)) {
    // The inherited style is what BeginSaveAs hands to the text entry, so typed names look like
    // the displayed one.
    text = ThemeText(kNameSize, kCream, EAlign::Center);
    SetTooltip(kTooltip);
}

IRECT PresetSelector::PrevRect() const {
    return IRECT(box.L, box.T, box.L + kArrowWidth, box.B);
}

IRECT PresetSelector::NextRect() const {
    return IRECT(box.R - kArrowWidth, box.T, box.R, box.B);
}

IRECT PresetSelector::NameRect() const {
    return IRECT(box.L + kArrowWidth, box.T, box.R - kArrowWidth, box.B);
}

// At least 1, since the model counts the "Save As..." row even with no presets.
int PresetSelector::VisibleRows() const {
    return std::min(model.Rows(), kMaxVisibleRows);
}

IRECT PresetSelector::ListRect() const {
    // Starts 4 units below the plate; the 8 extra units pad the rows by 4 above and 4 below. Three
    // presets make 4 rows, so the height is 4 * 30 + 8 = 128.
    return IRECT(box.L, box.B + 4.f, box.R, box.B + 4.f + kRowHeight * static_cast<float>(VisibleRows()) + 8.f);
}

IRECT PresetSelector::RowRect(int row) const {
    const IRECT list = ListRect();
    // Rows are numbered over the whole list, so the scroll offset is taken off: with firstRow 5,
    // row 5 sits at the top.
    const float top = list.T + 4.f + kRowHeight * static_cast<float>(row - firstRow);
    return IRECT(list.L + 4.f, top, list.R - 4.f, top + kRowHeight);
}

int PresetSelector::RowAt(float x, float y) const {
    if (!listOpen) return -1;
    for (int row = firstRow; row < firstRow + VisibleRows(); ++row)
        if (RowRect(row).Contains(x, y)) return row;
    return -1;
}

void PresetSelector::OnAttached() {
    // The entries are read here and again on opening, stepping and saving; Refresh pulls only the
    // status.
    if (actions.list) model.SetEntries(actions.list());
    Refresh();
}

void PresetSelector::Refresh() {
    // SetDirty(false) asks for a redraw without running the control's action.
    if (actions.status && model.SetStatus(actions.status())) SetDirty(false);
}

void PresetSelector::OpenList() {
    if (listOpen) return;
    // Both must be fresh before firstRow is worked out from them. With 40 presets there are 41
    // rows, 22 of them visible: current 35 gives 35 - 11 = 24, limited to 41 - 22 = 19. With no
    // current preset the result is below zero and becomes 0.
    if (actions.list) model.SetEntries(actions.list());
    if (actions.status) model.SetStatus(actions.status());
    listOpen = true;
    hoverRow = -1;
    // The current preset in view.
    firstRow = std::clamp(model.Current() - VisibleRows() / 2, 0, model.Rows() - VisibleRows());
    // While open, the selector takes every click: one outside the list closes it.
    SetRECT(IRECT(0.f, 0.f, 1e6f, 1e6f));
    SetTooltip("");
    SetDirty(false);
}

void PresetSelector::CloseList() {
    if (!listOpen) return;
    listOpen = false;
    // What the list covered is drawn again.
    if (IGraphics* g = GetUI()) {
        // Compares with the list's rectangle, not the control's, which still spans the whole
        // window here and would mark every other control.
        const IRECT covered = ListRect();
        for (int i = 0; i < g->NControls(); ++i)
            if (IControl* c = g->GetControl(i); c != this && !c->GetRECT().Intersect(covered).Empty())
                c->SetDirty(false);
    }
    // Back to the plate's bounds, so that clicks elsewhere reach the other controls again.
    SetRECT(box);
    SetTooltip(kTooltip);
    SetDirty(false);
}

void PresetSelector::Choose(int row) {
    // Refuses the -1 of an empty list and also the "Save As..." row, whose index equals the entry
    // count.
    if (row < 0 || row >= static_cast<int>(model.Entries().size())) return;
    std::string why;
    if (!actions.load || !actions.load(model.Entries()[static_cast<size_t>(row)], why))
        model.SetMessage(why.empty() ? "The preset could not be loaded" : why);
    // Takes the new status at once instead of at the next tick. A failed load may leave the status
    // as it was, so the redraw below is still needed to show the message.
    Refresh();
    SetDirty(false);
}

void PresetSelector::Step(int direction) {
    if (actions.list) model.SetEntries(actions.list());
    Choose(model.StepTarget(direction));
}

void PresetSelector::BeginSaveAs() {
    IGraphics* g = GetUI();
    if (!g) return;
    // Current() is -1 with no current preset, so it is tested before it serves as an index.
    const std::string start = model.Current() >= 0 ? model.Entries()[static_cast<size_t>(model.Current())].name : "";
    g->CreateTextEntry(*this, text, NameRect(), start.c_str(), PresetSelectorModel::kMaxNameLength);
}

void PresetSelector::OnTextEntryCompletion(const char* str) {
    std::string name, why;
    if (!PresetSelectorModel::CheckName(str ? str : "", name, why)) {
        model.SetMessage(why);
    } else if (!actions.save || !actions.save(name, why)) {
        model.SetMessage(why.empty() ? "The preset could not be saved" : why);
    } else {
        // Without a new list, the status could name a preset the old one lacks, and the bar would
        // show kNoPresetText.
        if (actions.list) model.SetEntries(actions.list());
        if (actions.status) model.SetStatus(actions.status());
    }
    SetDirty(false);
}

void PresetSelector::OnMouseDown(float x, float y, const IMouseMod&) {
    const bool hadMessage = !model.Message().empty();
    model.ClearMessage();
    if (listOpen) {
        // The row must be found before CloseList, because RowAt returns -1 once the list is
        // closed.
        const int row = RowAt(x, y);
        CloseList();
        if (row == model.SaveAsRow())
            BeginSaveAs();
        else if (row >= 0)
            Choose(row);
        // A click with the list open never reaches the arrows, even when it lands on one; it only
        // closes the list.
        return;
    }
    if (PrevRect().Contains(x, y))
        Step(-1);
    else if (NextRect().Contains(x, y))
        Step(+1);
    else
        OpenList();
    // Needed where the action itself redraws nothing: stepping through an empty list ends early in
    // Choose, and the cleared message would stay on screen.
    if (hadMessage) SetDirty(false);
}

void PresetSelector::OnMouseOver(float x, float y, const IMouseMod&) {
    const int row = RowAt(x, y);
    // The arrows do not light up while the list is open, matching how clicks are handled.
    const int arrow = listOpen ? 0 : PrevRect().Contains(x, y) ? -1 : NextRect().Contains(x, y) ? 1 : 0;
    if (row == hoverRow && arrow == hoverArrow) return;
    hoverRow = row;
    hoverArrow = arrow;
    SetDirty(false);
}

void PresetSelector::OnMouseOut() {
    if (hoverRow < 0 && hoverArrow == 0) return;
    hoverRow = -1;
    hoverArrow = 0;
    SetDirty(false);
}

void PresetSelector::OnMouseWheel(float, float, const IMouseMod&, float d) {
    if (!listOpen || d == 0.f) return;
    // One row per wheel event, whatever the size of d; only its sign counts.
    const int first = std::clamp(firstRow + (d > 0.f ? -1 : 1), 0, model.Rows() - VisibleRows());
    if (first == firstRow) return;
    firstRow = first;
    // The rows moved under a still pointer, so the old highlight no longer holds; the next mouse
    // move finds it again.
    hoverRow = -1;
    SetDirty(false);
}

void PresetSelector::DrawArrow(IGraphics& g, const IRECT& r, bool left, bool hover) {
    const float cx = r.MW(), cy = r.MH(), s = 8.f;
    const IColor& c = hover ? kAmber : kCream;
    if (left)
        g.FillTriangle(c, cx + 0.6f * s, cy - s, cx + 0.6f * s, cy + s, cx - 0.8f * s, cy);
    else
        g.FillTriangle(c, cx - 0.6f * s, cy - s, cx - 0.6f * s, cy + s, cx + 0.8f * s, cy);
}

void PresetSelector::Draw(IGraphics& g) {
    g.FillRoundRect(kPlate, box, 6.f);
    g.DrawRoundRect(kPlateEdge, box, 6.f, 1.5f);
    g.DrawLine(kPlateEdge, box.L + kArrowWidth, box.T + 10.f, box.L + kArrowWidth, box.B - 10.f, 1.f);
    g.DrawLine(kPlateEdge, box.R - kArrowWidth, box.T + 10.f, box.R - kArrowWidth, box.B - 10.f, 1.f);
    DrawArrow(g, PrevRect(), true, hoverArrow < 0);
    DrawArrow(g, NextRect(), false, hoverArrow > 0);
    DrawTexts(g);
    if (listOpen) DrawList(g);
}

void PresetSelector::DrawTexts(IGraphics& g) {
    const IRECT name = NameRect().GetInset(8.f);
    if (!model.Message().empty()) {
        // Smaller rather than cut, so that the reason reads whole.
        const char* text = model.Message().c_str();
        // Shrinks from 17 in steps of 1 and stops at 12; Fitted then cuts what is still too wide.
        float size = 17.f;
        IRECT measured;
        while (size > 12.f && g.MeasureText(ThemeText(size, kWarning, EAlign::Center), text, measured) > name.W())
            size -= 1.f;
        DrawShadowedText(g, Fitted(g, ThemeText(size, kWarning, EAlign::Center), model.Message(), name.W()).c_str(),
                         name, size, kWarning, EAlign::Center);
    } else {
        const std::string text = Fitted(g, ThemeText(kNameSize, kCream, EAlign::Center), model.DisplayText(), name.W());
        DrawShadowedText(g, text.c_str(), name, kNameSize, model.Modified() ? kAmber : kCream, EAlign::Center);
    }
}

void PresetSelector::DrawList(IGraphics& g) {
    const IRECT list = ListRect();
    g.FillRoundRect(kListFill, list, 6.f);
    g.DrawRoundRect(kPlateEdge, list, 6.f, 1.5f);
    const auto& entries = model.Entries();
    for (int row = firstRow; row < firstRow + VisibleRows(); ++row) {
        const IRECT r = RowRect(row);
        if (row == hoverRow) g.FillRect(kHoverFill, r);
        // This row has no entry behind it, so the flag must guard each use of entries[row] below.
        const bool saveAs = row == model.SaveAsRow();
        // A rule parts the factory presets from the user's, and the list from "Save As...".
        const bool firstUser = !saveAs && row > 0 && !entries[static_cast<size_t>(row)].factory &&
                               entries[static_cast<size_t>(row - 1)].factory;
        // No rule is drawn on the first visible row, where it would run along the list's top edge.
        if ((saveAs || firstUser) && row > firstRow) g.DrawLine(kPlateEdge, r.L + 6.f, r.T, r.R - 6.f, r.T, 1.f);
        const IRECT textRect(r.L + 14.f, r.T, r.R - 14.f, r.B);
        const std::string text = saveAs ? PresetSelectorModel::kSaveAsText : entries[static_cast<size_t>(row)].name;
        const IText style = ThemeText(kRowTextSize, kCream, EAlign::Near);
        const IColor& colour = row == model.Current() ? kAmber : kCream;
        g.DrawText(ThemeText(kRowTextSize, colour, EAlign::Near), Fitted(g, style, text, textRect.W()).c_str(),
                   textRect);
    }
}

}  // namespace orvane_ui
