// The native window that presents an editor surface inside a host's window, and the window-system
// questions the editor asks. One implementation per window system (X11Window, Win32Window); nothing
// above this folder includes a window-system header.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/graphics/ITextEntry.h"

namespace iplug::igraphics::platform {

// Pointer state in window pixels (the surface's pixel buffer coordinates).
struct PointerEvent {
    float x = 0.f, y = 0.f;
    bool left = false, right = false, middle = false;  // buttons held (for a press: the button pressed)
    bool shift = false, ctrl = false, alt = false;
    int clicks = 1;     // 2 for the second press of a double click (by time and distance)
    float wheel = 0.f;  // wheel steps, positive away from the user
};

// What a window reports; called on the thread that pumps the window's events (the host's main thread).
class WindowListener {
public:
    virtual ~WindowListener() = default;
    virtual void OnPointerDown(const PointerEvent& e) = 0;
    virtual void OnPointerUp(const PointerEvent& e) = 0;
    // Motion with or without buttons held.
    virtual void OnPointerMove(const PointerEvent& e) = 0;
    virtual void OnPointerWheel(const PointerEvent& e) = 0;
    virtual void OnPointerLeave() = 0;
    // Keys reach the editor only while it holds the keyboard focus (see TakeKeyboardFocus).
    virtual void OnKey(const IKeyPress& key) = 0;
    // The window lost the keyboard focus or the pointer grab it held.
    virtual void OnFocusLost() = 0;
    // Part of the window needs its pixels again (exposure).
    virtual void OnExpose(int x, int y, int w, int h) = 0;
    // The window moved to a screen of another scale (relative to 96 dpi).
    virtual void OnScreenScaleChanged(float scale) { (void)scale; }
};

// Pixels to show: premultiplied 0xAARRGGBB, rows of stride pixels.
struct PixelsView {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
};

class Window {
public:
    virtual ~Window() = default;

    // The native handle (an X11 Window id, an HWND).
    virtual uintptr_t Handle() const = 0;
    virtual void Show(bool visible) = 0;
    // Size in pixels.
    virtual void SetSize(int width, int height) = 0;
    // Copies the given region of the pixels to the window.
    virtual void Present(const PixelsView& pixels, int x, int y, int w, int h) = 0;
    virtual void SetCursor(ECursor cursor) = 0;
    // Keys go to the window (for text entry) until it is released or the window loses the focus.
    virtual void TakeKeyboardFocus(bool take) = 0;
    // Keeps pointer events coming to the window while a button is held outside it (a drag).
    virtual void CapturePointer(bool capture) = 0;
    // The monitor's scale relative to 96 dpi; 1 when the system cannot tell.
    virtual float ScreenScale() const = 0;
    // Handles every pending event, calling the listener; returns false if the connection is lost.
    virtual bool DispatchEvents() = 0;
    // A descriptor that becomes readable when events are pending, or -1 where the system has none.
    virtual int EventFileDescriptor() const = 0;
};

// The screen scale relative to 96 dpi before any window is open (X11: the display's Xft.dpi; Win32:
// the system dpi); 1 when the system cannot tell.
float SystemScreenScale();

// Opens a child window of the host's native window, or returns null.
std::unique_ptr<Window> OpenChildWindow(uintptr_t parent, int width, int height, WindowListener& listener);

// The window-system questions of the delta watchdog, asked about live windows. Handles are native
// handles; 0 means none.
class WindowQueries {
public:
    virtual ~WindowQueries() = default;
    // The top-level window that has the user's attention (the active window).
    virtual uintptr_t ForegroundWindow() const = 0;
    // The window that receives keys, or 0.
    virtual uintptr_t FocusWindow() const = 0;
    // The window that holds the pointer capture (grab), or 0.
    virtual uintptr_t CaptureWindow() const = 0;
    // The top-level window that contains the given one (itself if it is top-level).
    virtual uintptr_t RootAncestor(uintptr_t window) const = 0;
    // Whether child is parent or lies inside it.
    virtual bool IsSelfOrDescendant(uintptr_t parent, uintptr_t child) const = 0;
    // Whether the left mouse button is physically down now.
    virtual bool LeftButtonDown() const = 0;
    // The window that must hold the keyboard focus for the editor to count as focused: the editor
    // window itself where a click focuses it (Win32), its top-level window where embedded windows
    // leave the focus with the host's window (X11).
    virtual uintptr_t FocusScope(uintptr_t editorWindow) const { return editorWindow; }
};

// The queries of this window system; they answer about the given window's display.
std::unique_ptr<WindowQueries> MakeWindowQueries(const Window& window);

}  // namespace iplug::igraphics::platform
