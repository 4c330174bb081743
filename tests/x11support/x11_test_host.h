// The host side of the window tests: its own connection to the test server, top-level windows that
// stand in for a host's editor frame, synthetic input through XTest and pixel read-back.
#pragma once

#include "framework/graphics/platform/PlatformWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace orvane_test {

class X11TestHost {
public:
    X11TestHost() : display(XOpenDisplay(nullptr)) {
        // A test that stops the server closes this connection afterwards: no exit for that.
        if (display)
            XSetIOErrorExitHandler(
                display, [](Display*, void*) {}, nullptr);
    }
    ~X11TestHost() {
        if (display) XCloseDisplay(display);
    }
    X11TestHost(const X11TestHost&) = delete;
    X11TestHost& operator=(const X11TestHost&) = delete;

    Display* GetDisplay() const { return display; }
    ::Window Root() const { return DefaultRootWindow(display); }

    // A mapped top-level window at the given place on the screen (there is no window manager).
    ::Window MakeTopLevel(int x, int y, int w, int h, long events = 0) {
        const int screen = DefaultScreen(display);
        ::Window w0 = XCreateSimpleWindow(display, Root(), x, y, w, h, 0, BlackPixel(display, screen),
                                          WhitePixel(display, screen));
        XSelectInput(display, w0, events | StructureNotifyMask);
        XMapWindow(display, w0);
        XEvent e;
        do XWindowEvent(display, w0, StructureNotifyMask, &e);
        while (e.type != MapNotify);
        return w0;
    }

    void MovePointer(int rootX, int rootY) {
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
    }
    // delayMs lets the server's clock advance before the event, for click timing.
    void Button(unsigned button, bool press, unsigned long delayMs = 0) {
        XTestFakeButtonEvent(display, button, press ? True : False, delayMs);
        XSync(display, False);
    }
    void Click(unsigned button, unsigned long delayMs = 0) {
        Button(button, true, delayMs);
        Button(button, false);
    }
    void KeyState(KeySym keysym, bool press) {
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), press ? True : False, CurrentTime);
        XSync(display, False);
    }
    // Presses and releases a key, with the given modifier keys held.
    void Type(KeySym keysym, std::vector<KeySym> modifiers = {}) {
        for (KeySym m : modifiers) KeyState(m, true);
        KeyState(keysym, true);
        KeyState(keysym, false);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) KeyState(*m, false);
    }

    // The window's pixels as 0x00RRGGBB.
    std::vector<uint32_t> ReadRgb(::Window window, int x, int y, int w, int h) {
        std::vector<uint32_t> rgb;
        XImage* image = XGetImage(display, window, x, y, w, h, AllPlanes, ZPixmap);
        if (!image) return rgb;
        rgb.reserve(static_cast<size_t>(w) * h);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) rgb.push_back(static_cast<uint32_t>(XGetPixel(image, i, j)) & 0xffffffu);
        XDestroyImage(image);
        return rgb;
    }

    XWindowAttributes Attributes(::Window window) {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        return a;
    }

    ::Window ParentOf(::Window window) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        XQueryTree(display, window, &root, &parent, &children, &n);
        if (children) XFree(children);
        return parent;
    }

    // Waits (up to a few seconds) for an event of the given type on one of this connection's windows.
    bool WaitEvent(::Window window, int type, XEvent& out) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (XCheckTypedWindowEvent(display, window, type, &out)) return true;
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, 20);
        }
        return false;
    }

private:
    Display* display;
};

// Pumps the window's events until done() holds (true) or a few seconds pass (false).
inline bool PumpUntil(iplug::igraphics::platform::Window& window, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (!window.DispatchEvents()) return false;
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        pollfd p{window.EventFileDescriptor(), POLLIN, 0};
        poll(&p, 1, 20);
    }
}

// Pumps until the window has handled everything the server had sent it when this was called.
inline void PumpPending(iplug::igraphics::platform::Window& window) {
    // DispatchEvents ends with a round trip, so a second pass sees what arrived during the first.
    window.DispatchEvents();
    window.DispatchEvents();
}

}  // namespace orvane_test
