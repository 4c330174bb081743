#pragma once
#include <cstdint>

#include "framework/plug/IEditor.h"
#include "framework/plug/IEditorDelegate.h"

namespace iplug {
namespace igraphics {
class IGraphics;
}

// The editor side of a plug-in: the editor it has, if any, and the hooks with which the framework
// makes and lays out its drawing surface. The binding knows no window system; it drives the editor
// through IEditor.
class IGEditorDelegate : public IEditorDelegate {
public:
    // The open editor's surface, or null while no editor is open.
    igraphics::IGraphics* GetUI() const { return editor ? editor->GetUI() : nullptr; }
    // The plug-in's editor, or null for a plug-in without one.
    IEditor* GetEditor() const { return editor; }

    // The drawing surface of a new editor, owned by the editor from then on.
    virtual igraphics::IGraphics* MakeEditorGraphics() { return nullptr; }
    // Fills a new surface with the editor's controls.
    virtual void LayoutEditor(igraphics::IGraphics* ui) { (void)ui; }

protected:
    // The editor outlives every call of the binding: a member of the plug-in, set in its constructor.
    void SetEditor(IEditor* newEditor) { editor = newEditor; }

private:
    IEditor* editor = nullptr;
};

}  // namespace iplug
