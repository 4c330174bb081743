#pragma once
#include <cstdint>

#include "framework/graphics/platform/PlatformWindow.h"

namespace orvane_editor {

// Whether a held DELTA audition may stay held: only while the user demonstrably holds the button in
// the editor. A release the editor never saw (the host or the system took the mouse), another
// window taking the foreground, the focus or the pointer capture: each ends the audition.
bool DeltaMayStayHeld(const iplug::igraphics::platform::WindowQueries& queries, uintptr_t editorWindow);

}  // namespace orvane_editor
