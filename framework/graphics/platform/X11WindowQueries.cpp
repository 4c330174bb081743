// The delta watchdog's window-system questions, answered by the X server over the editor window's
// own connection.
#include "framework/graphics/platform/X11ErrorTrap.h"
#include "framework/graphics/platform/X11Window.h"

#include <X11/Xatom.h>

namespace iplug::igraphics::platform {
namespace {

class X11WindowQueries final : public WindowQueries {
public:
    explicit X11WindowQueries(std::shared_ptr<const X11WindowState> state) : state(std::move(state)) {}

    // Compared with RootAncestor of the editor, so the active window is reported as its child of the
    // root too (a reparenting window manager's frame, not the client window inside it).
    uintptr_t ForegroundWindow() const override {
        Display* d = Connection();
        if (!d) return 0;
        ::Window active = ActiveWindowProperty(d);
        if (!active) active = Focus(d);
        return active ? RootAncestor(active) : 0;
    }

    uintptr_t FocusWindow() const override {
        Display* d = Connection();
        return d ? Focus(d) : 0;
    }

    uintptr_t CaptureWindow() const override {
        if (!Connection()) return 0;
        return state->pointerGrabbed || state->heldButtons ? state->window : 0;
    }

    uintptr_t RootAncestor(uintptr_t window) const override {
        Display* d = Connection();
        if (!d || !window) return 0;
        X11ErrorTrap trap(d);
        ::Window current = static_cast<::Window>(window);
        for (;;) {
            ::Window root = 0, parent = 0;
            if (!Parent(d, current, root, parent)) return 0;
            if (current == root) return current;
            if (parent == root) return current;
            current = parent;
        }
    }

    bool IsSelfOrDescendant(uintptr_t parent, uintptr_t child) const override {
        Display* d = Connection();
        if (!d || !parent || !child) return false;
        X11ErrorTrap trap(d);
        ::Window current = static_cast<::Window>(child);
        for (;;) {
            if (current == parent) return true;
            ::Window root = 0, up = 0;
            if (!Parent(d, current, root, up) || current == root || !up) return false;
            current = up;
        }
    }

    // Embedded windows leave the keyboard focus with the host's window (keys go to ours only while
    // text is typed), so the editor counts as focused while its top-level window has the focus.
    uintptr_t FocusScope(uintptr_t editorWindow) const override { return RootAncestor(editorWindow); }

    bool LeftButtonDown() const override {
        Display* d = Connection();
        if (!d) return false;
        X11ErrorTrap trap(d);
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return !trap.Sync() && (mask & Button1Mask) != 0;
    }

private:
    Display* Connection() const { return state ? state->display : nullptr; }

    static bool Parent(Display* d, ::Window window, ::Window& root, ::Window& parent) {
        ::Window* children = nullptr;
        unsigned count = 0;
        const Status ok = XQueryTree(d, window, &root, &parent, &children, &count);
        if (children) XFree(children);
        return ok != 0;
    }

    // In PointerRoot mode (no window manager set a focus) keys go to the top-level window under the
    // pointer.
    static ::Window Focus(Display* d) {
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        if (focus != PointerRoot) return focus;
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask) ? child : 0;
    }

    static ::Window ActiveWindowProperty(Display* d) {
        const Atom property = XInternAtom(d, "_NET_ACTIVE_WINDOW", True);
        if (property == None) return 0;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        X11ErrorTrap trap(d);
        ::Window active = 0;
        if (XGetWindowProperty(d, DefaultRootWindow(d), property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &remaining, &data) == Success &&
            type == XA_WINDOW && format == 32 && count == 1 && data)
            active = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return active;
    }

    std::shared_ptr<const X11WindowState> state;
};

}  // namespace

std::unique_ptr<WindowQueries> MakeWindowQueries(const Window& window) {
    const auto* x11 = dynamic_cast<const X11Window*>(&window);
    return std::make_unique<X11WindowQueries>(x11 ? x11->State() : nullptr);
}

}  // namespace iplug::igraphics::platform
