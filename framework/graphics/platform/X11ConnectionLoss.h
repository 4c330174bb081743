// Survival of a broken connection to the X server. Xlib's default reaction ends the process, which a
// plug-in must not do to its host; a watched connection is marked lost instead.
#pragma once

#include <X11/Xlib.h>

namespace iplug::igraphics::platform {

// Calls onLost(data) when the connection breaks; Xlib calls on it return harmlessly afterwards.
// Unwatch after XCloseDisplay (closing a broken connection reports the loss again). Connections of
// others keep the handler they had.
void WatchConnection(Display* display, void (*onLost)(void*), void* data);
void UnwatchConnection(Display* display);

}  // namespace iplug::igraphics::platform
