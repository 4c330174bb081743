#pragma once
#include <cstdint>
#include <functional>
#include <utility>

namespace iplug {
namespace igraphics {
class IGraphics;
}

// How a host may resize the editor's window.
struct EditorResizeHints {
    bool canResizeHorizontally = false;
    bool canResizeVertically = false;
    bool preserveAspectRatio = false;
    uint32_t aspectRatioWidth = 0;
    uint32_t aspectRatioHeight = 0;
};

// A plug-in's editor as a host binding sees it, whatever the format: a native child window it opens,
// pumps and closes, and the window's size in physical pixels with the screen scale it is drawn for.
// Main thread only.
class IEditor {
public:
    virtual ~IEditor() = default;

    // The open editor's surface, or null while no editor is open.
    virtual igraphics::IGraphics* GetUI() const = 0;

    // Whether the editor can be embedded in a host window of this API ("x11", "win32").
    virtual bool SupportsApi(const char* api) const = 0;
    // Opens the editor as a child of the host's native window; the editor-opened hook runs last.
    virtual bool Open(uintptr_t parent) = 0;
    // Closes the window if one is open; the editor-closed hook runs first.
    virtual void Close() = 0;
    // Handles the window's events and redraws what changed.
    virtual void Pump() = 0;
    // A descriptor that is readable when the window has events, or -1.
    virtual int EventFd() const = 0;
    // The open editor's native window (an X11 Window, an HWND), or 0.
    virtual uintptr_t NativeWindow() const = 0;

    // The host is about to show an editor: the moment to learn the screen's scale, before it asks
    // for a size.
    virtual void OnCreate() = 0;
    // The host's scale for the screen the editor is on; false if it cannot be applied.
    virtual bool SetHostScale(double scale) = 0;
    virtual EditorResizeHints ResizeHints() const = 0;
    // The nearest size the editor can take to width x height.
    virtual void AdjustSize(uint32_t& width, uint32_t& height) const = 0;
    // The host sized the window, or accepted a size the editor asked for.
    virtual void OnHostResize(int width, int height) = 0;

    // The size reported to the host, in physical pixels; a binding records a size it asks the host
    // for while the host decides.
    int Width() const { return width; }
    int Height() const { return height; }
    void SetSize(int newWidth, int newHeight) { width = newWidth, height = newHeight; }

    // Where the editor's own size requests go when a binding apart from the plug-in's hosts it (an
    // LV2 UI, whose plug-in object only models the editor); unset, they go to the plug-in's binding.
    void SetResizeRequestHandler(std::function<void(int, int)> handler) { resizeRequest = std::move(handler); }
    const std::function<void(int, int)>& ResizeRequestHandler() const { return resizeRequest; }

private:
    int width = 0, height = 0;
    std::function<void(int, int)> resizeRequest;
};

}  // namespace iplug
