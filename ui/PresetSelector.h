// The preset selector of the header: the current preset's name (marked when edited), arrows to step
// to the previous and next preset, and a click on the name opens a list drawn over the editor with
// every factory and user preset and "Save As...", which takes a name in the value text entry.
#pragma once

#include "framework/graphics/IControl.h"
#include "ui/PresetSelectorModel.h"
#include "ui/Theme.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane_ui {

using iplug::igraphics::IControl;
using iplug::igraphics::IMouseMod;

/// What the selector asks of the plug-in; each may be empty (nothing listed, loaded or saved).
struct PresetActions {
    std::function<std::vector<PresetEntry>()> list;
    std::function<bool(const PresetEntry&, std::string& why)> load;
    std::function<bool(const std::string& name, std::string& why)> save;
    std::function<PresetStatus()> status;
};

class PresetSelector : public IControl {
public:
    static constexpr const char* kTooltip = "Presets: click the name for the list and Save As, arrows to step.";
    static constexpr float kRowHeight = 30.f;
    static constexpr int kMaxVisibleRows = 22;

    PresetSelector(const IRECT& bounds, PresetActions actions);

    void OnAttached() override;
    void OnMouseDown(float x, float y, const IMouseMod& mod) override;
    void OnMouseOver(float x, float y, const IMouseMod& mod) override;
    void OnMouseOut() override;
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
    void OnTextEntryCompletion(const char* str) override;
    void Draw(IGraphics& g) override;
    /// The name (or a message) alone, as Draw puts it on the plate.
    void DrawTexts(IGraphics& g);

    /// Takes the plug-in's status (at every idle tick); redraws when what shows changed.
    void Refresh();
    /// Loads an entry of the list; a failure shows its reason.
    void Choose(int row);
    void Step(int direction);
    void OpenList();
    void CloseList();
    bool IsListOpen() const { return listOpen; }
    void BeginSaveAs();

    const PresetSelectorModel& Model() const { return model; }
    IRECT BoxRect() const { return box; }
    IRECT PrevRect() const;
    IRECT NextRect() const;
    IRECT NameRect() const;
    IRECT ListRect() const;
    /// The list row at a point, or -1.
    int RowAt(float x, float y) const;
    IRECT RowRect(int row) const;

private:
    void DrawArrow(IGraphics& g, const IRECT& r, bool left, bool hover);
    void DrawList(IGraphics& g);
    int VisibleRows() const;

    IRECT box;
    PresetActions actions;
    PresetSelectorModel model;
    bool listOpen = false;
    int hoverRow = -1;
    int firstRow = 0;
    // 0 none, -1 the left arrow, +1 the right one.
    int hoverArrow = 0;
};

}  // namespace orvane_ui
