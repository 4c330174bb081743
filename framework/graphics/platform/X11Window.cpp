#include "framework/graphics/platform/X11Window.h"

#include "framework/graphics/platform/X11ConnectionLoss.h"
#include "framework/graphics/platform/X11ErrorTrap.h"
#include "framework/graphics/platform/X11Keys.h"
#include "framework/graphics/platform/X11Presenter.h"

#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdio>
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

std::unique_ptr<Window> OpenChildWindow(uintptr_t parent, int width, int height, WindowListener& listener,
                                        std::string& error) {
    return X11Window::Open(parent, width, height, listener, error);
}

X11Window::X11Window(Display* display, WindowListener& listener)
    : display(display), listener(listener), state(std::make_shared<X11WindowState>()) {
    this->state->display = display;
}

std::unique_ptr<X11Window> X11Window::Open(uintptr_t parent, int width, int height, WindowListener& listener,
                                           std::string& error, const X11WindowOptions& options) {
    if (parent == 0) {
        error = "no parent window";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        error = std::string("cannot connect to the X server '") + (name ? name : "") + "'";
        return nullptr;
    }
    std::unique_ptr<X11Window> self(new X11Window(display, listener));
    // The server must not end the process if the connection breaks; DispatchEvents reports it.
    WatchConnection(display, &X11Window::OnConnectionLost, self.get());

    X11ErrorTrap trap(display);
    XWindowAttributes parentAttributes{};
    if (!XGetWindowAttributes(display, static_cast<::Window>(parent), &parentAttributes) || trap.Sync()) {
        char text[64];
        std::snprintf(text, sizeof text, "parent window 0x%lx does not exist", static_cast<unsigned long>(parent));
        error = text;
        return nullptr;
    }
    const int screen = XScreenNumberOfScreen(parentAttributes.screen);
    XVisualInfo visual{};
    if (!XMatchVisualInfo(display, screen, 24, TrueColor, &visual)) {
        error = "the X server offers no 24-bit TrueColor visual";
        return nullptr;
    }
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
    if (trap.Sync() || !window) {
        error = "cannot create the window (X error " + std::to_string(trap.ErrorCode()) + ")";
        return nullptr;
    }
    self->state->window = window;
    self->gc = XCreateGC(display, window, 0, nullptr);
    self->presenter = std::make_unique<X11Presenter>(display, visual.visual, visual.depth, options.allowSharedMemory);
    self->screenScale = ScaleFromResources(display);
    if (trap.Sync()) {
        error = "cannot prepare the window (X error " + std::to_string(trap.ErrorCode()) + ")";
        return nullptr;
    }
    return self;
}

X11Window::~X11Window() {
    {
        // On a lost connection the requests go nowhere, but the client-side memory is still freed.
        X11ErrorTrap trap(this->display);
        if (!this->lost && focused) ReleaseFocus(true);
        if (!this->lost && this->state->pointerGrabbed) XUngrabPointer(this->display, CurrentTime);
        presenter.reset();
        for (::Cursor c : cursors)
            if (c) XFreeCursor(this->display, c);
        if (gc) XFreeGC(this->display, gc);
        // Destroying the window fails harmlessly (and is trapped) if the host destroyed its parent first.
        if (this->state->window && !this->destroyed) XDestroyWindow(this->display, this->state->window);
        if (this->colormap) XFreeColormap(this->display, this->colormap);
    }
    this->state->display = nullptr;
    this->state->window = 0;
    this->state->pointerGrabbed = false;
    this->state->heldButtons = 0;
    XCloseDisplay(this->display);
    UnwatchConnection(this->display);
}

void X11Window::OnConnectionLost(void* self) {
    static_cast<X11Window*>(self)->lost = true;
}

bool X11Window::UsesSharedMemory() const {
    return presenter && presenter->UsesSharedMemory();
}

int X11Window::EventFileDescriptor() const {
    return ConnectionNumber(this->display);
}

void X11Window::Show(bool visible) {
    if (this->lost || this->destroyed) return;
    X11ErrorTrap trap(this->display);
    if (visible) {
        XMapWindow(this->display, this->state->window);
    } else {
        if (focused) ReleaseFocus(true);
        if (this->state->pointerGrabbed) XUngrabPointer(this->display, CurrentTime);
        // Unmapping ends the implicit grab too; no release will come.
        EndDrag();
        XUnmapWindow(this->display, this->state->window);
    }
}

void X11Window::SetSize(int width, int height) {
    if (this->lost || this->destroyed) return;
    X11ErrorTrap trap(this->display);
    XResizeWindow(this->display, this->state->window, std::max(width, 1), std::max(height, 1));
}

void X11Window::Present(const PixelsView& pixels, int x, int y, int w, int h) {
    if (this->lost || this->destroyed) return;
    X11ErrorTrap trap(this->display);
    presenter->Present(this->state->window, gc, pixels, x, y, w, h);
}

void X11Window::SetCursor(ECursor cursor) {
    if (this->lost || this->destroyed || cursor == this->cursor) return;
    static constexpr unsigned kShapes[] = {XC_left_ptr, XC_bottom_right_corner, XC_xterm};
    const auto index = static_cast<size_t>(cursor);
    if (index >= std::size(kShapes)) return;
    X11ErrorTrap trap(this->display);
    if (!cursors[index]) cursors[index] = XCreateFontCursor(this->display, kShapes[index]);
    XDefineCursor(this->display, this->state->window, cursors[index]);
    this->cursor = cursor;
}

void X11Window::SelectKeys(bool keys) {
    eventMask = keys ? (kBaseEvents | kKeyEvents) : kBaseEvents;
    XSelectInput(this->display, this->state->window, eventMask);
}

void X11Window::TakeKeyboardFocus(bool take) {
    if (this->lost || this->destroyed || take == focused) return;
    X11ErrorTrap trap(this->display);
    if (!take) {
        ReleaseFocus(true);
        return;
    }
    XGetInputFocus(this->display, &focusBefore, &revertBefore);
    if (focusBefore == this->state->window) focusBefore = this->parent, revertBefore = RevertToParent;
    SelectKeys(true);
    // Fails (BadMatch) while the window is not viewable.
    XSetInputFocus(this->display, this->state->window, RevertToParent, CurrentTime);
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
    XGetInputFocus(this->display, &current, &revert);
    if (current != this->state->window) return;  // someone else moved it already
    X11ErrorTrap trap(this->display);
    XSetInputFocus(this->display, focusBefore, revertBefore, CurrentTime);
    // The window that had it may be gone; the host's window is the next best.
    if (trap.Sync()) XSetInputFocus(this->display, this->parent, RevertToParent, CurrentTime);
}

void X11Window::CapturePointer(bool capture) {
    if (this->lost || this->destroyed || capture == this->state->pointerGrabbed) return;
    X11ErrorTrap trap(this->display);
    if (capture) {
        const int result = XGrabPointer(this->display, this->state->window, False,
                                        ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                        GrabModeAsync, None, None, CurrentTime);
        this->state->pointerGrabbed = result == GrabSuccess;
    } else {
        // The grab replaced the implicit one of a held button: releases need not come here now.
        // A drag ended by its release keeps the click counter: the next press may be a double click.
        XUngrabPointer(this->display, CurrentTime);
        this->state->pointerGrabbed = false;
        this->state->heldButtons = 0;
    }
}

bool X11Window::Viewable() const {
    XWindowAttributes a{};
    return XGetWindowAttributes(this->display, this->state->window, &a) && a.map_state == IsViewable;
}

void X11Window::EndDrag() {
    this->state->pointerGrabbed = false;
    this->state->heldButtons = 0;
    leftClicks.Reset();
}

bool X11Window::DispatchEvents() {
    if (this->lost) return false;
    X11ErrorTrap trap(this->display);
    // Bounded, so that a stream of events cannot keep the host's main thread here.
    for (int pass = 0; pass < 8; ++pass) {
        while (!this->lost && XEventsQueued(this->display, QueuedAfterReading) > 0) {
            XEvent event;
            XNextEvent(this->display, &event);
            HandleEvent(event);
        }
        // Requests of the listener wait for their answers here; events arriving meanwhile are
        // handled now rather than left in the queue, where the descriptor no longer shows them.
        trap.Sync();
        if (this->lost || XEventsQueued(this->display, QueuedAlready) == 0) break;
    }
    return !this->lost;
}

void X11Window::HandleEvent(XEvent& event) {
    if (event.xany.window != this->state->window) return;
    switch (event.type) {
        case ButtonPress:
            OnButtonPress(event.xbutton);
            break;
        case ButtonRelease:
            OnButtonRelease(event.xbutton);
            break;
        case MotionNotify: {
            // Only the latest position of a burst of motion matters; other events keep their order.
            while (XEventsQueued(this->display, QueuedAfterReading) > 0) {
                XEvent next;
                XPeekEvent(this->display, &next);
                if (next.type != MotionNotify || next.xany.window != this->state->window) break;
                XNextEvent(this->display, &event);
            }
            this->listener.OnPointerMove(PointerAt(event.xmotion.x, event.xmotion.y, event.xmotion.state));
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
            this->listener.OnExpose(event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height);
            break;
        case DestroyNotify:
            this->destroyed = true;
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
        this->listener.OnPointerWheel(e);
        return;
    }
    if (b.button > Button3) return;  // horizontal wheel and extra buttons
    this->state->heldButtons |= ButtonBit(b.button);
    PointerEvent e = PressAt(b);
    if (b.button == Button1) {
        e.clicks = leftClicks.Press(static_cast<uint32_t>(b.time), b.x, b.y);
    } else {
        leftClicks.Reset();
    }
    this->listener.OnPointerDown(e);
}

void X11Window::OnButtonRelease(const XButtonEvent& b) {
    if (b.button < Button1 || b.button > Button3) return;
    // A release without its press (pressed elsewhere, then moved in) is no click of ours.
    if (!(this->state->heldButtons & ButtonBit(b.button)) && !this->state->pointerGrabbed) return;
    this->state->heldButtons &= ~ButtonBit(b.button);
    this->listener.OnPointerUp(ReleaseAt(b));
}

void X11Window::OnCrossing(const XCrossingEvent& c) {
    // The server ends grabs when the window becomes unviewable (the host hides its window in the
    // middle of a drag); all the window hears of it is that the pointer left.
    if (Dragging() && (c.mode == NotifyUngrab || (c.type == LeaveNotify && !Viewable()))) {
        EndDrag();
        this->listener.OnFocusLost();
        return;
    }
    // Leaving during a drag is held back; a drag that ends outside leaves with the ungrab.
    if (c.type == LeaveNotify && c.mode != NotifyGrab && c.detail != NotifyInferior && !Dragging())
        this->listener.OnPointerLeave();
}

void X11Window::OnKeyPress(XKeyEvent& k) {
    if (!focused) return;
    char text[16] = {};
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&k, text, sizeof text - 1, &keysym, nullptr);
    if (auto e = KeyEventFromKeysym(keysym, k.state, text, length)) this->listener.OnKey(*e);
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
    XGetInputFocus(this->display, &current, &revert);
    if (current == this->state->window) return;
    ReleaseFocus(false);
    this->listener.OnFocusLost();
}

}  // namespace iplug::igraphics::platform
