#include "framework/graphics/platform/X11Window.h"

#include "framework/graphics/platform/X11ConnectionLoss.h"
#include "framework/graphics/platform/X11ErrorTrap.h"
#include "framework/graphics/platform/X11Keys.h"
#include "framework/graphics/platform/X11Presenter.h"

#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdlib>

namespace iplug::igraphics::platform {
namespace {

constexpr long kBaseEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask |
                             EnterWindowMask | FocusChangeMask | StructureNotifyMask;
// Keys are selected only while the window holds the focus: otherwise key events under the pointer
// travel on to the host's window, which keeps its shortcuts.
constexpr long kKeyEvents = KeyPressMask;

float ScaleFromResources(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (!resources) return 1.f;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db) return 1.f;
    float scale = 1.f;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        const double dpi = std::strtod(value.addr, nullptr);
        if (dpi >= 24.0 && dpi <= 960.0) scale = static_cast<float>(dpi / 96.0);
    }
    XrmDestroyDatabase(db);
    return scale;
}

PointerEvent PointerAt(int x, int y, unsigned state) {
    PointerEvent e;
    e.x = static_cast<float>(x);
    e.y = static_cast<float>(y);
    e.left = (state & Button1Mask) != 0;
    e.middle = (state & Button2Mask) != 0;
    e.right = (state & Button3Mask) != 0;
    e.shift = (state & ShiftMask) != 0;
    e.ctrl = (state & ControlMask) != 0;
    e.alt = (state & Mod1Mask) != 0;
    return e;
}

// A press reports the button pressed.
PointerEvent PressAt(const XButtonEvent& b) {
    PointerEvent e = PointerAt(b.x, b.y, b.state);
    e.left = b.button == Button1;
    e.middle = b.button == Button2;
    e.right = b.button == Button3;
    return e;
}

// A release reports the buttons still held after it; the event's state is from before it.
PointerEvent ReleaseAt(const XButtonEvent& b) {
    PointerEvent e = PointerAt(b.x, b.y, b.state);
    if (b.button == Button1) e.left = false;
    if (b.button == Button2) e.middle = false;
    if (b.button == Button3) e.right = false;
    return e;
}

unsigned ButtonBit(unsigned button) {
    return 1u << button;
}

}  // namespace

float SystemScreenScale() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1.f;
    const float scale = ScaleFromResources(display);
    XCloseDisplay(display);
    return scale;
}

std::unique_ptr<Window> OpenChildWindow(uintptr_t parent, int width, int height, WindowListener& listener) {
    return X11Window::Open(parent, width, height, listener);
}

X11Window::X11Window(Display* display, WindowListener& listener)
    : display(display), listener(listener), state(std::make_shared<X11WindowState>()) {
    state->display = display;
}

std::unique_ptr<X11Window> X11Window::Open(uintptr_t parent, int width, int height, WindowListener& listener,
                                           const X11WindowOptions& options) {
    if (parent == 0) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<X11Window> self(new X11Window(display, listener));
    // The server must not end the process if the connection breaks; DispatchEvents reports it.
    WatchConnection(display, &X11Window::OnConnectionLost, self.get());

    X11ErrorTrap trap(display);
    XWindowAttributes parentAttributes{};
    if (!XGetWindowAttributes(display, static_cast<::Window>(parent), &parentAttributes) || trap.Sync()) return nullptr;
    const int screen = XScreenNumberOfScreen(parentAttributes.screen);
    XVisualInfo visual{};
    if (!XMatchVisualInfo(display, screen, 24, TrueColor, &visual)) return nullptr;
    self->parent = static_cast<::Window>(parent);
    width = std::max(width, 1);
    height = std::max(height, 1);
    self->eventMask = kBaseEvents;
    const ::Window root = RootWindow(display, screen);
    Colormap colormap = DefaultColormap(display, screen);
    if (visual.visual != DefaultVisual(display, screen)) {
        colormap = XCreateColormap(display, root, visual.visual, AllocNone);
        self->colormap = colormap;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // no clearing flash on exposure and resize: we draw it all
    attributes.border_pixel = 0;
    attributes.colormap = colormap;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = self->eventMask;
    const ::Window window =
        XCreateWindow(display, self->parent, 0, 0, width, height, 0, visual.depth, InputOutput, visual.visual,
                      CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask, &attributes);
    if (trap.Sync() || !window) return nullptr;
    self->state->window = window;
    self->gc = XCreateGC(display, window, 0, nullptr);
    self->presenter = std::make_unique<X11Presenter>(display, visual.visual, visual.depth, options.allowSharedMemory);
    self->screenScale = ScaleFromResources(display);
    if (trap.Sync()) return nullptr;
    return self;
}

X11Window::~X11Window() {
    {
        // On a lost connection the requests go nowhere, but the client-side memory is still freed.
        X11ErrorTrap trap(display);
        if (!lost && focused) ReleaseFocus(true);
        if (!lost && state->pointerGrabbed) XUngrabPointer(display, CurrentTime);
        presenter.reset();
        for (::Cursor c : cursors)
            if (c) XFreeCursor(display, c);
        if (gc) XFreeGC(display, gc);
        // Destroying the window fails harmlessly (and is trapped) if the host destroyed its parent first.
        if (state->window && !destroyed) XDestroyWindow(display, state->window);
        if (colormap) XFreeColormap(display, colormap);
    }
    state->display = nullptr;
    state->window = 0;
    state->pointerGrabbed = false;
    state->heldButtons = 0;
    XCloseDisplay(display);
    UnwatchConnection(display);
}

void X11Window::OnConnectionLost(void* self) {
    static_cast<X11Window*>(self)->lost = true;
}

bool X11Window::UsesSharedMemory() const {
    return presenter && presenter->UsesSharedMemory();
}

int X11Window::EventFileDescriptor() const {
    return ConnectionNumber(display);
}

void X11Window::Show(bool visible) {
    if (lost || destroyed) return;
    X11ErrorTrap trap(display);
    if (visible) {
        XMapWindow(display, state->window);
    } else {
        if (focused) ReleaseFocus(true);
        if (state->pointerGrabbed) XUngrabPointer(display, CurrentTime);
        // Unmapping ends the implicit grab too; no release will come.
        EndDrag();
        XUnmapWindow(display, state->window);
    }
}

void X11Window::SetSize(int width, int height) {
    if (lost || destroyed) return;
    X11ErrorTrap trap(display);
    XResizeWindow(display, state->window, std::max(width, 1), std::max(height, 1));
}

void X11Window::Present(const PixelsView& pixels, int x, int y, int w, int h) {
    if (lost || destroyed) return;
    X11ErrorTrap trap(display);
    presenter->Present(state->window, gc, pixels, x, y, w, h);
}

void X11Window::SetCursor(ECursor newCursor) {
    if (lost || destroyed || newCursor == cursor) return;
    static constexpr unsigned kShapes[] = {XC_left_ptr, XC_bottom_right_corner, XC_xterm};
    const auto index = static_cast<size_t>(newCursor);
    if (index >= std::size(kShapes)) return;
    X11ErrorTrap trap(display);
    if (!cursors[index]) cursors[index] = XCreateFontCursor(display, kShapes[index]);
    XDefineCursor(display, state->window, cursors[index]);
    cursor = newCursor;
}

void X11Window::SelectKeys(bool keys) {
    eventMask = keys ? (kBaseEvents | kKeyEvents) : kBaseEvents;
    XSelectInput(display, state->window, eventMask);
}

void X11Window::TakeKeyboardFocus(bool take) {
    if (lost || destroyed || take == focused) return;
    X11ErrorTrap trap(display);
    if (!take) {
        ReleaseFocus(true);
        return;
    }
    XGetInputFocus(display, &focusBefore, &revertBefore);
    if (focusBefore == state->window) focusBefore = parent, revertBefore = RevertToParent;
    SelectKeys(true);
    // Fails (BadMatch) while the window is not viewable.
    XSetInputFocus(display, state->window, RevertToParent, CurrentTime);
    if (trap.Sync()) {
        SelectKeys(false);
        return;
    }
    focused = true;
}

void X11Window::ReleaseFocus(bool giveBack) {
    focused = false;
    SelectKeys(false);
    if (!giveBack) return;
    ::Window current = None;
    int revert = 0;
    XGetInputFocus(display, &current, &revert);
    if (current != state->window) return;  // someone else moved it already
    X11ErrorTrap trap(display);
    XSetInputFocus(display, focusBefore, revertBefore, CurrentTime);
    // The window that had it may be gone; the host's window is the next best.
    if (trap.Sync()) XSetInputFocus(display, parent, RevertToParent, CurrentTime);
}

void X11Window::CapturePointer(bool capture) {
    if (lost || destroyed || capture == state->pointerGrabbed) return;
    X11ErrorTrap trap(display);
    if (capture) {
        const int result =
            XGrabPointer(display, state->window, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        state->pointerGrabbed = result == GrabSuccess;
    } else {
        // The grab replaced the implicit one of a held button: releases need not come here now.
        // A drag ended by its release keeps the click counter: the next press may be a double click.
        XUngrabPointer(display, CurrentTime);
        state->pointerGrabbed = false;
        state->heldButtons = 0;
    }
}

bool X11Window::Viewable() const {
    XWindowAttributes a{};
    return XGetWindowAttributes(display, state->window, &a) && a.map_state == IsViewable;
}

void X11Window::EndDrag() {
    state->pointerGrabbed = false;
    state->heldButtons = 0;
    leftClicks.Reset();
}

bool X11Window::DispatchEvents() {
    if (lost) return false;
    X11ErrorTrap trap(display);
    // Bounded, so that a stream of events cannot keep the host's main thread here.
    for (int pass = 0; pass < 8; ++pass) {
        while (!lost && XEventsQueued(display, QueuedAfterReading) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            HandleEvent(event);
        }
        // Requests of the listener wait for their answers here; events arriving meanwhile are
        // handled now rather than left in the queue, where the descriptor no longer shows them.
        trap.Sync();
        if (lost || XEventsQueued(display, QueuedAlready) == 0) break;
    }
    return !lost;
}

void X11Window::HandleEvent(XEvent& event) {
    if (event.xany.window != state->window) return;
    switch (event.type) {
        case ButtonPress:
            OnButtonPress(event.xbutton);
            break;
        case ButtonRelease:
            OnButtonRelease(event.xbutton);
            break;
        case MotionNotify: {
            // Only the latest position of a burst of motion matters; other events keep their order.
            while (XEventsQueued(display, QueuedAfterReading) > 0) {
                XEvent next;
                XPeekEvent(display, &next);
                if (next.type != MotionNotify || next.xany.window != state->window) break;
                XNextEvent(display, &event);
            }
            listener.OnPointerMove(PointerAt(event.xmotion.x, event.xmotion.y, event.xmotion.state));
            break;
        }
        case EnterNotify:
        case LeaveNotify:
            OnCrossing(event.xcrossing);
            break;
        case KeyPress:
            OnKeyPress(event.xkey);
            break;
        case FocusOut:
            OnFocusOut(event.xfocus);
            break;
        case Expose:
            listener.OnExpose(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            break;
        case DestroyNotify:
            destroyed = true;
            EndDrag();
            focused = false;
            break;
        default:
            break;
    }
}

void X11Window::OnButtonPress(const XButtonEvent& b) {
    if (b.button == Button4 || b.button == Button5) {
        PointerEvent e = PointerAt(b.x, b.y, b.state);
        e.wheel = b.button == Button4 ? 1.f : -1.f;
        listener.OnPointerWheel(e);
        return;
    }
    if (b.button > Button3) return;  // horizontal wheel and extra buttons
    state->heldButtons |= ButtonBit(b.button);
    PointerEvent e = PressAt(b);
    if (b.button == Button1) {
        e.clicks = leftClicks.Press(static_cast<uint32_t>(b.time), b.x, b.y);
    } else {
        leftClicks.Reset();
    }
    listener.OnPointerDown(e);
}

void X11Window::OnButtonRelease(const XButtonEvent& b) {
    if (b.button < Button1 || b.button > Button3) return;
    // A release without its press (pressed elsewhere, then moved in) is no click of ours.
    if (!(state->heldButtons & ButtonBit(b.button)) && !state->pointerGrabbed) return;
    state->heldButtons &= ~ButtonBit(b.button);
    listener.OnPointerUp(ReleaseAt(b));
}

void X11Window::OnCrossing(const XCrossingEvent& c) {
    // The server ends grabs when the window becomes unviewable (the host hides its window in the
    // middle of a drag); all the window hears of it is that the pointer left.
    if (Dragging() && (c.mode == NotifyUngrab || (c.type == LeaveNotify && !Viewable()))) {
        EndDrag();
        listener.OnFocusLost();
        return;
    }
    // Leaving during a drag is held back; a drag that ends outside leaves with the ungrab.
    if (c.type == LeaveNotify && c.mode != NotifyGrab && c.detail != NotifyInferior && !Dragging())
        listener.OnPointerLeave();
}

void X11Window::OnKeyPress(XKeyEvent& k) {
    if (!focused) return;
    char text[16] = {};
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&k, text, sizeof text - 1, &keysym, nullptr);
    if (auto key = KeyPressFromKeysym(keysym, k.state, text, length)) listener.OnKey(*key);
}

void X11Window::OnFocusOut(const XFocusChangeEvent& f) {
    // Grab modes announce a keyboard grab that hands the focus back when it ends; inferior and
    // pointer details do not concern this window's own focus.
    if (!focused || f.mode == NotifyGrab || f.mode == NotifyUngrab) return;
    if (f.detail == NotifyInferior || f.detail == NotifyPointer || f.detail == NotifyPointerRoot ||
        f.detail == NotifyDetailNone)
        return;
    // A notice from before the window took the focus again is stale.
    ::Window current = None;
    int revert = 0;
    XGetInputFocus(display, &current, &revert);
    if (current == state->window) return;
    ReleaseFocus(false);
    listener.OnFocusLost();
}

}  // namespace iplug::igraphics::platform
