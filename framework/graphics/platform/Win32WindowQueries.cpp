// The delta watchdog's questions, answered by user32 about the calling thread's desktop.
#include <windows.h>

#include "framework/graphics/platform/PlatformWindow.h"

namespace iplug::igraphics::platform {
namespace {

HWND AsHwnd(uintptr_t handle) {
    return reinterpret_cast<HWND>(handle);
}
uintptr_t AsHandle(HWND window) {
    return reinterpret_cast<uintptr_t>(window);
}

class Win32WindowQueries final : public WindowQueries {
public:
    uintptr_t ForegroundWindow() const override { return AsHandle(::GetForegroundWindow()); }
    // Focus and capture belong to the thread's input state: the editor asks on the thread that owns
    // its window.
    uintptr_t FocusWindow() const override { return AsHandle(::GetFocus()); }
    uintptr_t CaptureWindow() const override { return AsHandle(::GetCapture()); }
    uintptr_t RootAncestor(uintptr_t window) const override {
        return window ? AsHandle(::GetAncestor(AsHwnd(window), GA_ROOT)) : 0;
    }
    bool IsSelfOrDescendant(uintptr_t parent, uintptr_t child) const override {
        if (!parent || !child) return false;
        return parent == child || ::IsChild(AsHwnd(parent), AsHwnd(child));
    }
    bool LeftButtonDown() const override {
        // GetAsyncKeyState reads the physical buttons: with swapped buttons the primary one is the right.
        const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
        return (::GetAsyncKeyState(primary) & 0x8000) != 0;
    }
};

}  // namespace

std::unique_ptr<WindowQueries> MakeWindowQueries(const Window&) {
    return std::make_unique<Win32WindowQueries>();
}

}  // namespace iplug::igraphics::platform
