#pragma once
#include <cstdint>

#include "framework/plug/IEditor.h"
#include "framework/plug/IPlugConstants.h"

namespace iplug {

// The editor side of a plug-in: the hooks through which parameter changes and editor life-cycle
// events reach it, the editor it has, if any, and the hooks with which the framework makes and lays
// out its drawing surface. The binding knows no window system; it drives the editor through IEditor.
class IGEditorDelegate {
public:
    virtual ~IGEditorDelegate() = default;

    virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
        (void)paramIdx, (void)source, (void)sampleOffset;
    }
    virtual void OnUIOpen() {}
    virtual void OnUIClose() {}
    virtual void OnRestoreState() {}
    // Bytes the plug-in's audio side wrote for its editor (TakeMessageForEditor), delivered by a
    // binding that keeps the two apart (an LV2 UI). Main thread.
    virtual void OnMessageFromProcessor(const void* data, uint32_t size) { (void)data, (void)size; }

    // The editor changed its own size (its resize grip): the host is asked to follow.
    virtual void EditorResizeFromUI(int width, int height) { (void)width, (void)height; }

    // Pushes a parameter's normalised value to the editor's controls bound to it.
    virtual void SendParameterValueFromDelegate(int paramIdx, double normalizedValue, bool fromUI) {
        (void)paramIdx, (void)normalizedValue, (void)fromUI;
    }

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
