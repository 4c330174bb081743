/*
 * Decides whether a held audition may go on: the window system's answers are gathered first, then
 * checked in turn, and the first that does not tie the foreground, left button, focus and capture
 * to the editor ends it.
 */
#include "editor/DeltaWatchdog.h"

namespace orvane_editor {

bool DeltaMayStayHeld(const iplug::igraphics::platform::WindowQueries& queries, uintptr_t editorWindow) {
    // Asked in this order, each answer taken once.
    const uintptr_t w = editorWindow;
    const uintptr_t foreground = queries.ForegroundWindow();
    const uintptr_t focus = queries.FocusWindow();
    const uintptr_t capture = queries.CaptureWindow();
    if (!w || !foreground) return false;
    if (queries.RootAncestor(foreground) != queries.RootAncestor(w)) return false;
    if (!queries.LeftButtonDown()) return false;
    if (!focus || !queries.IsSelfOrDescendant(queries.FocusScope(w), focus)) return false;
    if (!capture || !queries.IsSelfOrDescendant(w, capture)) return false;
    return true;
}

}  // namespace orvane_editor
