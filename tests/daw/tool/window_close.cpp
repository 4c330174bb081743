/*
 * Sends a close request over a short-lived X connection of its own and learns from an error
 * handler whether the server rejected it. Success means the request was delivered, not that the
 * window has closed.
 */
#include "window_close.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace {
// The handler takes no user pointer, so its result has to travel through a variable at file scope.
bool failed = false;
int NoteError(Display*, XErrorEvent*) {
    failed = true;
    return 0;
}
}  // namespace

bool RequestWindowClose(unsigned long window, std::string& error) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        error = std::string("cannot connect to the X server '") + (name ? name : "") + "'";
        return false;
    }
    failed = false;
    // Xlib's default handler ends the process on an error such as a bad window.
    XErrorHandler previous = XSetErrorHandler(NoteError);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Errors arrive asynchronously; this waits until the server has handled the event, while
    // NoteError is still installed.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    if (failed) error = "window " + std::to_string(window) + " does not exist";
    return !failed;
}
