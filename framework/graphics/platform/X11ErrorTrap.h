// Catches the X protocol errors of one connection during a scope. Xlib's default handler ends the
// process on any error; a plug-in must survive a host that destroys its window first.
#pragma once

#include <X11/Xlib.h>

namespace iplug::igraphics::platform {

// Errors of other connections still go to the handler that was installed before (the host's).
// Traps nest; use them only on the thread that pumps the connection.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    // Waits for the server to process the requests of the scope, then restores the previous handler.
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server to process the requests so far; true if any of the scope failed.
    bool Sync();

private:
    static int Handle(Display* display, XErrorEvent* error);

    Display* display;
    X11ErrorTrap* outer;
    unsigned char errorCode = 0;
};

}  // namespace iplug::igraphics::platform
