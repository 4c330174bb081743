// The base of every editor control: a rectangle on the design canvas, values linked to plug-in
// parameters, mouse handling, tooltip, tag and the value-entry prompt. Controls are owned by the
// IGraphics surface they are attached to and run on the editor thread only.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

#include <functional>
#include <string>
#include <vector>

namespace iplug {
class IParam;
}

namespace iplug::igraphics {

class IGraphics;
class IControl;

inline constexpr int kNoParameter = -1;
inline constexpr int kNoTag = -1;

/// Mouse buttons and modifier keys of one pointer event.
struct IMouseMod {
    bool L = false;  // left button
    bool R = false;  // right button
    bool S = false;  // Shift
    bool C = false;  // Ctrl (Cmd)
    bool A = false;  // Alt
};

class IControl {
public:
    explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter);
    virtual ~IControl() = default;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // ---- Mouse, in design units; the surface delivers a press and its drag and release to the
    // control that took the press.
    virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
    virtual void OnMouseUp(float x, float y, const IMouseMod& mod);
    virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
    /// A second press in quick succession, reported instead of that press.
    virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
    virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
    /// The pointer moved over the control (with no button held).
    virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
    virtual void OnMouseOut();

    /// The draw scale of the surface changed.
    virtual void OnRescale() {}
    /// The control was attached to a surface.
    virtual void OnAttached() {}
    /// A value-entry prompt was committed with this text: converts it with the parameter's own rule
    /// and sends it as one edit. Text that does not parse changes nothing.
    virtual void OnTextEntryCompletion(const char* str);

    virtual void Draw(IGraphics& g) = 0;
    /// A control whose look starts with a part that stays the same from frame to frame draws that
    /// part in DrawStatic and what moves in DrawDynamic (Draw does both). The surface keeps the
    /// pixels of its rectangle after DrawStatic (with everything under it) and, while nothing under
    /// the control changes, puts them back instead of drawing them again: the same pixels for less.
    virtual bool HasStaticLayer() const { return false; }
    /// Where DrawDynamic draws, inside the control's rectangle: all that a redraw of the control
    /// over its kept layer touches and presents.
    virtual IRECT GetDynamicRECT() const { return rect; }
    virtual void DrawStatic(IGraphics& g) { (void)g; }
    virtual void DrawDynamic(IGraphics& g) { (void)g; }
    /// A control whose pixels follow only from the pixels under it and from a state it can write
    /// out (its value, its texts) appends that state to key and returns true. The surface then keeps
    /// its rectangle's pixels before and after Draw and, while neither the state nor the pixels under
    /// it change, puts the drawn ones back instead of drawing again. Everything Draw touches must lie
    /// in GetDrawnRECT.
    virtual bool GetDrawKey(std::string& key) const {
        (void)key;
        return false;
    }
    virtual IRECT GetDrawnRECT() const { return rect; }

    // ---- The value: normalised 0..1, of the linked parameter (or unlinked).
    double GetValue() const { return value; }
    /// Stores a value (clamped to 0..1); neither redraws nor informs anything.
    void SetValue(double value);
    /// Sets the value to the linked parameter's default and sends it.
    void SetValueToDefault();
    /// Marks the control for redrawing. With triggerAction the value also goes to the linked
    /// parameter and the host.
    void SetDirty(bool triggerAction = true);
    bool IsDirty() const { return dirty; }
    void ClearDirty() { dirty = false; }

    int GetParamIdx() const { return paramIdx; }
    /// The linked parameter, or null (no link, or no plug-in behind the surface).
    const IParam* GetParam() const;

    // ---- Geometry and flags.
    const IRECT& GetRECT() const { return rect; }
    void SetRECT(const IRECT& r) { rect = r; }
    bool GetMouseIsOver() const { return mouseIsOver; }
    void SetIgnoreMouse(bool ignore) { ignoreMouse = ignore; }
    bool GetIgnoreMouse() const { return ignoreMouse; }
    void SetTooltip(const char* tip) { tooltip = tip ? tip : ""; }
    const char* GetTooltip() const { return tooltip.c_str(); }
    int GetTag() const { return tag; }
    void SetTag(int newTag) { tag = newTag; }

    /// Opens the surface's text entry over bounds for the value, pre-filled with the parameter's
    /// display text (without unit). Nothing happens when no parameter is linked.
    void PromptUserInput(const IRECT& bounds);

    IGraphics* GetUI() const { return graphics; }
    void SetUI(IGraphics* g) { graphics = g; }

protected:
    IRECT rect;
    int paramIdx;
    double value = 0.0;
    IText text;
    std::string tooltip;
    IGraphics* graphics = nullptr;
    int tag = kNoTag;
    bool dirty = true;
    bool mouseIsOver = false;
    bool ignoreMouse = false;
    /// A double click is handled as a second single click.
    bool dblAsSingleClick = false;
};

}  // namespace iplug::igraphics
