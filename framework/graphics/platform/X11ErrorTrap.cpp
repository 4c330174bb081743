#include "framework/graphics/platform/X11ErrorTrap.h"

namespace iplug::igraphics::platform {
namespace {

thread_local X11ErrorTrap* innermost = nullptr;
// The handler before the outermost trap; errors arriving on other threads reach it as well.
XErrorHandler previousHandler = nullptr;

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display(display), outer(innermost) {
    if (!outer) previousHandler = XSetErrorHandler(&X11ErrorTrap::Handle);
    innermost = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    Sync();
    innermost = outer;
    if (!outer) XSetErrorHandler(previousHandler);
}

bool X11ErrorTrap::Sync() {
    // A round trip only while requests are outstanding: it would also pull pending events into
    // Xlib's queue, where the connection's descriptor no longer announces them.
    if (LastKnownRequestProcessed(display) != NextRequest(display) - 1) XSync(display, False);
    return errorCode != 0;
}

int X11ErrorTrap::Handle(Display* display, XErrorEvent* error) {
    for (X11ErrorTrap* trap = innermost; trap; trap = trap->outer) {
        if (trap->display == display) {
            if (trap->errorCode == 0) trap->errorCode = error->error_code;
            return 0;
        }
    }
    return previousHandler ? previousHandler(display, error) : 0;
}

}  // namespace iplug::igraphics::platform
