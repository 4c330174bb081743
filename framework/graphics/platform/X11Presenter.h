// Copies pixel buffers to an X11 window: through a shared-memory image (MIT-SHM) where the server
// shares memory with us, through the protocol stream (XPutImage) otherwise.
#pragma once

#include "framework/graphics/platform/PlatformWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace iplug::igraphics::platform {

class X11Presenter {
public:
    // visual must be TrueColor; allowSharedMemory false forces the protocol-stream path.
    X11Presenter(Display* display, Visual* visual, int depth, bool allowSharedMemory);
    ~X11Presenter();
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // Shows the region (clipped to the pixels) at the same place in the drawable, opaque.
    void Present(Drawable drawable, GC gc, const PixelsView& pixels, int x, int y, int w, int h);
    bool UsesSharedMemory() const { return shared; }

private:
    bool Reserve(int width, int height);
    bool CreateSharedImage(int width, int height);
    bool CreatePlainImage(int width, int height);
    void Release();
    void Copy(const PixelsView& pixels, int x, int y, int w, int h);

    Display* display;
    Visual* visual;
    int depth;
    bool sharedAllowed;
    bool shared = false;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
};

}  // namespace iplug::igraphics::platform
