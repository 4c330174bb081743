// The framework's side of an editor's life: it makes the drawing surface, opens it in a native child
// window of the host's window (or offscreen), routes the window's pointer and key events to the
// surface in design units, shows tooltips after a short hover, presents what was drawn, follows
// the size its owner gives it (in physical pixels, with both scales), and reports a new screen scale
// to its owner instead of resizing itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/platform/PlatformWindow.h"

namespace iplug::igraphics {

class EditorWindow : private platform::WindowListener {
public:
    using MakeGraphicsFunc = std::function<IGraphics*()>;
    using LayoutFunc = std::function<void(IGraphics*)>;
    // Seconds on a monotonic clock; tooltips wait for a pause of the pointer.
    using Clock = std::function<double()>;

    EditorWindow(MakeGraphicsFunc makeGraphics, LayoutFunc layout, Clock clock);
    ~EditorWindow() override;
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The window API of this build's window system ("x11" or "win32").
    static const char* NativeApi();

    // The surface's size in pixels and its scales, for this and every later opening; an open
    // surface follows at once (and its window with it).
    void SetSurfaceSize(int pixelWidth, int pixelHeight, float drawScale, float screenScale);
    // The open window's own screen scale (0 without a window), and a listener for its changes.
    float WindowScreenScale() const;
    void SetScreenScaleListener(std::function<void(float)> listener) { screenScaleChanged = std::move(listener); }

    // Makes and lays out the surface inside a child window of the host's window; null if the window
    // cannot open.
    IGraphics* Open(uintptr_t parent);
    // The same surface without a window, for pictures and tests.
    IGraphics* OpenOffscreen();
    // Closes the window and destroys the surface.
    void Close();

    // Main thread: handles the window's events, ends idle gestures, shows or hides the tooltip,
    // redraws what changed and presents it.
    void Pump();
    int EventFd() const { return window ? window->EventFileDescriptor() : -1; }

    IGraphics* GetUI() const { return graphics.get(); }
    uintptr_t GetWindowHandle() const { return window ? window->Handle() : 0; }
    const platform::WindowQueries* GetWindowQueries() const { return queries.get(); }

    // How long the pointer must rest over a control before its tooltip shows.
    static constexpr double kTooltipDelaySeconds = 0.5;

private:
    IGraphics* Make();
    void PresentDrawn();
    void FollowBuffer();
    void AfterEvent();
    float ToDesign(float pixels) const;
    IMouseMod ModsOf(const platform::PointerEvent& e) const;

    // platform::WindowListener
    void OnPointerDown(const platform::PointerEvent& e) override;
    void OnPointerUp(const platform::PointerEvent& e) override;
    void OnPointerMove(const platform::PointerEvent& e) override;
    void OnPointerWheel(const platform::PointerEvent& e) override;
    void OnPointerLeave() override;
    void OnKey(const IKeyPress& key) override;
    void OnFocusLost() override;
    void OnExpose(int x, int y, int w, int h) override;
    void OnScreenScaleChanged(float scale) override;

    MakeGraphicsFunc makeGraphics;
    LayoutFunc layout;
    Clock clock;
    std::unique_ptr<IGraphics> graphics;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::WindowQueries> queries;

    // The size every opening starts with.
    bool hasSize = false;
    int pixelWidth = 0, pixelHeight = 0;
    float drawScale = 1.f, screenScale = 1.f;
    std::function<void(float)> screenScaleChanged;

    // Pointer state, in design units.
    float lastX = 0.f, lastY = 0.f;
    bool buttonDown = false;
    bool pointerInside = false;
    double lastMoveTime = 0.0;
    bool keyboardTaken = false;
    ECursor cursor = ECursor::ARROW;
};

}  // namespace iplug::igraphics
