#pragma once
#include <cstdint>

#include "framework/plug/IEditorDelegate.h"

namespace iplug {
namespace igraphics {
class IGraphics;
}

// The editor side of a plug-in: its drawing surface while an editor is open, and the window hooks
// through which the host binding opens, pumps and closes it. The binding knows no window system;
// a plug-in with an editor overrides the hooks.
class IGEditorDelegate : public IEditorDelegate {
public:
    // The open editor's surface, or null while no editor is open.
    igraphics::IGraphics* GetUI() const { return mGraphics; }

    // Whether an editor window can be embedded in a host window of this API ("x11", "win32").
    virtual bool EditorSupportsApi(const char* api) const {
        (void)api;
        return false;
    }
    // Opens the editor as a child of the host's native window; the editor-opened hook runs last.
    virtual bool OpenWindow(uintptr_t parent) {
        (void)parent;
        return false;
    }
    // Closes the editor window if one is open; the editor-closed hook runs first.
    virtual void CloseWindow() {}
    // Main thread, while the editor is open: handles the window's events and redraws what changed.
    virtual void PumpEditor() {}
    // A descriptor that is readable when the editor's window has events, or -1.
    virtual int EditorEventFd() const { return -1; }

protected:
    igraphics::IGraphics* mGraphics = nullptr;
};

}  // namespace iplug
