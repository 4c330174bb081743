// The X11 child window behind platform::Window, for this folder and its tests.
#pragma once

#include "framework/graphics/platform/ClickCounter.h"
#include "framework/graphics/platform/PlatformWindow.h"

#include <X11/Xlib.h>

#include <memory>

namespace iplug::igraphics::platform {

class X11Presenter;

// What the window-system queries read about a window; outlives the window, and reads as "no
// window" once it has closed.
struct X11WindowState {
    Display* display = nullptr;  // the window's own connection; null once closed
    ::Window window = 0;
    bool pointerGrabbed = false;  // explicit grab (CapturePointer)
    unsigned heldButtons = 0;     // buttons pressed in the window and not released yet (implicit grab)
};

struct X11WindowOptions {
    bool allowSharedMemory = true;
};

class X11Window final : public Window {
public:
    static std::unique_ptr<X11Window> Open(uintptr_t parent, int width, int height, WindowListener& listener,
                                           const X11WindowOptions& options = {});
    ~X11Window() override;

    uintptr_t Handle() const override { return state->window; }
    void Show(bool visible) override;
    void SetSize(int width, int height) override;
    void Present(const PixelsView& pixels, int x, int y, int w, int h) override;
    void SetCursor(ECursor cursor) override;
    void TakeKeyboardFocus(bool take) override;
    void CapturePointer(bool capture) override;
    float ScreenScale() const override { return screenScale; }
    bool DispatchEvents() override;
    int EventFileDescriptor() const override;

    std::shared_ptr<const X11WindowState> State() const { return state; }
    bool UsesSharedMemory() const;

private:
    X11Window(Display* display, WindowListener& listener);
    void HandleEvent(XEvent& event);
    void OnButtonPress(const XButtonEvent& e);
    void OnButtonRelease(const XButtonEvent& e);
    void OnKeyPress(XKeyEvent& e);
    void OnFocusOut(const XFocusChangeEvent& e);
    void OnCrossing(const XCrossingEvent& e);
    void SelectKeys(bool keys);
    void ReleaseFocus(bool giveBack);
    void EndDrag();
    bool Viewable() const;
    bool Dragging() const { return state->pointerGrabbed || state->heldButtons != 0; }
    static void OnConnectionLost(void* self);

    Display* display;
    WindowListener& listener;
    std::shared_ptr<X11WindowState> state;
    ::Window parent = 0;
    Colormap colormap = 0;  // ours only when the visual is not the screen's default
    GC gc = nullptr;
    std::unique_ptr<X11Presenter> presenter;
    ::Cursor cursors[3] = {};
    ECursor cursor = ECursor::ARROW;
    long eventMask = 0;
    float screenScale = 1.f;
    bool focused = false;
    ::Window focusBefore = None;
    int revertBefore = RevertToParent;
    bool destroyed = false;  // the server destroyed the window with its parent
    bool lost = false;       // the connection to the server broke
    ClickCounter leftClicks;
};

}  // namespace iplug::igraphics::platform
