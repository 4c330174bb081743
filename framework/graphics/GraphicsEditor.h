#pragma once
#include <cstdint>

#include "framework/graphics/EditorWindow.h"
#include "framework/graphics/FixedAspectSize.h"
#include "framework/plug/IEditor.h"
#include "framework/plug/IPlugAPIBase.h"

namespace iplug::igraphics {

// A plug-in's editor drawn by IGraphics in an EditorWindow, of a fixed aspect ratio: the surface comes
// from the plug-in's MakeEditorGraphics and LayoutEditor hooks. The window's size in pixels follows the
// screen's scale (the window system's, or the host's once it gives one) and the user's draw scale.
// It also opens offscreen, on a clock of its own, for pictures of the editor.
class GraphicsEditor final : public IEditor {
public:
    GraphicsEditor(IPlugAPIBase& plug, const FixedAspectSize& policy);

    // IEditor
    IGraphics* GetUI() const override { return window.GetUI(); }
    bool SupportsApi(const char* api) const override;
    bool Open(uintptr_t parent) override;
    void Close() override;
    void Pump() override { window.Pump(); }
    int EventFd() const override { return window.EventFd(); }
    uintptr_t NativeWindow() const override { return window.GetWindowHandle(); }
    void OnCreate() override;
    bool SetHostScale(double scale) override;
    EditorResizeHints ResizeHints() const override;
    void AdjustSize(uint32_t& width, uint32_t& height) const override;
    void OnHostResize(int width, int height) override;

    const EditorWindow& Window() const { return window; }
    // Seconds on the editor's clock: the steady clock, or the offscreen editor's own clock while one
    // is open.
    double Seconds() const;

    // The offscreen editor, sized as a window of that draw scale on a screen of scale 1; its clock
    // starts at 0 and moves only by AdvanceOffscreen, which runs an idle tick.
    bool OpenOffscreen(double drawScale);
    void AdvanceOffscreen(double seconds);
    // Copies the drawn pixels (0xAARRGGBB rows) if they fit; the size is reported either way.
    bool RenderOffscreen(uint32_t* pixels, uint32_t capacity, uint32_t* width, uint32_t* height);

private:
    void ApplySurface();
    bool Rescale(float formerScreenScale);
    void RequestScale(float drawScale);
    void OnWindowScreenScale(float scale);
    void AskHostForSize(int width, int height);

    IPlugAPIBase& plug;
    const FixedAspectSize policy;
    EditorWindow window;
    double offscreenSeconds = -1.0;
    float screenScale = 1.f;
    bool hostGaveScale = false;
    float drawScale = 1.f;
};

}  // namespace iplug::igraphics
