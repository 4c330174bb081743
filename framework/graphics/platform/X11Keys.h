// Translation of X11 key presses into the surface's key presses.
#pragma once

#include "framework/graphics/platform/PlatformWindow.h"

#include <optional>

namespace iplug::igraphics::platform {

// keysym is the symbol XLookupString gives for the press (shift level applied), state the event's
// modifier mask, text the bytes XLookupString wrote. Empty for modifier keys alone.
std::optional<IKeyPress> KeyPressFromKeysym(unsigned long keysym, unsigned int state, const char* text, int textLength);

}  // namespace iplug::igraphics::platform
