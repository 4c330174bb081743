// The editor's window on Windows: a child of the host's HWND, painted from a DIB section that holds the
// last presented pixels, with the pointer, wheel, keys, capture and focus reported to the listener.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "framework/graphics/platform/PlatformWindow.h"
#include "framework/graphics/platform/Win32Module.h"

namespace iplug::igraphics::platform {
namespace {

// The window class belongs to this module: its window procedure is unloaded with it.
std::wstring ClassName() {
    return L"OrvaneEditorWindow_" + std::to_wstring(reinterpret_cast<uintptr_t>(ThisModule()));
}

bool AltHeld() {
    return (::GetKeyState(VK_MENU) & 0x8000) != 0;
}

IKeyPress WithModifiers(IKeyPress key) {
    key.S = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    key.C = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    key.A = AltHeld();
    return key;
}

// Windows 10 1607 and later tell each window its monitor's dpi; earlier systems answer 96.
UINT WindowDpi(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto kGetDpi = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = kGetDpi && window ? kGetDpi(window) : 0;
    return dpi ? dpi : 96;
}

UINT SystemDpi() {
    using GetDpiForSystemFn = UINT(WINAPI*)();
    static const auto kGetDpi = reinterpret_cast<GetDpiForSystemFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
    const UINT dpi = kGetDpi ? kGetDpi() : 0;
    return dpi ? dpi : 96;
}

// Top-level windows hear of a new monitor dpi first, their children after them.
constexpr UINT kDpiChanged = 0x02E0, kDpiChangedAfterParent = 0x02E3;

int VirtualKey(WPARAM vk) {
    static constexpr std::pair<WPARAM, int> kKeys[] = {
        {VK_BACK, kVkBack}, {VK_DELETE, kVkDelete}, {VK_LEFT, kVkLeft},     {VK_RIGHT, kVkRight},
        {VK_HOME, kVkHome}, {VK_END, kVkEnd},       {VK_RETURN, kVkReturn}, {VK_ESCAPE, kVkEscape}};
    for (const auto& [key, virtualKey] : kKeys)
        if (vk == key) return virtualKey;
    return kVkNone;
}

class Win32Window final : public Window {
public:
    static std::unique_ptr<Win32Window> Open(HWND parent, int width, int height, WindowListener& listener);
    ~Win32Window() override;

    uintptr_t Handle() const override { return reinterpret_cast<uintptr_t>(hwnd); }
    void Show(bool visible) override;
    void SetSize(int width, int height) override;
    void Present(const PixelsView& pixels, int x, int y, int w, int h) override;
    void SetCursor(ECursor cursor) override;
    void TakeKeyboardFocus(bool take) override;
    void CapturePointer(bool capture) override;
    float ScreenScale() const override { return static_cast<float>(WindowDpi(hwnd)) / 96.f; }
    bool DispatchEvents() override;
    int EventFileDescriptor() const override { return -1; }

private:
    explicit Win32Window(WindowListener& listener) : listener(listener) {}
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool ResizeSurface(int width, int height);
    PointerEvent PointerAt(LPARAM position, WPARAM keys) const;
    void OnButton(UINT message, WPARAM keys, LPARAM position);
    void OnCharacter(wchar_t unit);
    void FreeSurface();
    static bool RegisterClassOnce();
    static void UnregisterClassIfUnused();

    static inline int windows = 0;  // open windows of this module's class (main thread only)

    WindowListener& listener;
    HWND hwnd = nullptr;
    HDC surfaceDc = nullptr;
    HBITMAP surface = nullptr;
    HGDIOBJ surfaceDefault = nullptr;
    uint32_t* surfaceBits = nullptr;
    int surfaceWidth = 0, surfaceHeight = 0;
    ECursor cursor = ECursor::ARROW;
    bool focused = false;        // text entry holds the keyboard
    bool capturing = false;      // CapturePointer(true) and not yet lost
    bool trackingLeave = false;  // WM_MOUSELEAVE requested
    bool destroyed = false;      // the host destroyed the window (with its parent)
    wchar_t highSurrogate = 0;
};

bool Win32Window::RegisterClassOnce() {
    if (windows > 0) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS: the system counts double clicks with the user's own time and distance settings.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Win32Window::Procedure;
    wc.hInstance = ThisModule();
    wc.hCursor = nullptr;  // set on WM_SETCURSOR
    wc.hbrBackground = nullptr;
    const std::wstring name = ClassName();
    wc.lpszClassName = name.c_str();
    return ::RegisterClassExW(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void Win32Window::UnregisterClassIfUnused() {
    if (windows == 0) ::UnregisterClassW(ClassName().c_str(), ThisModule());
}

std::unique_ptr<Win32Window> Win32Window::Open(HWND parent, int width, int height, WindowListener& listener) {
    if (!parent || !::IsWindow(parent) || !RegisterClassOnce()) return nullptr;
    std::unique_ptr<Win32Window> self(new Win32Window(listener));
    ++windows;
    width = std::max(width, 1);
    height = std::max(height, 1);
    self->hwnd = ::CreateWindowExW(0, ClassName().c_str(), L"Orvane", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                   0, width, height, parent, nullptr, ThisModule(), self.get());
    if (!self->hwnd || !self->ResizeSurface(width, height)) return nullptr;
    return self;
}

Win32Window::~Win32Window() {
    if (hwnd && !destroyed) {
        if (capturing && ::GetCapture() == hwnd) ::ReleaseCapture();
        // Destroying the window moves the focus away by itself; the host's window is the natural heir.
        HWND parent = ::GetParent(hwnd);
        const bool hadFocus = ::GetFocus() == hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd);
        if (hadFocus && parent && ::IsWindow(parent)) ::SetFocus(parent);
    }
    FreeSurface();
    --windows;
    UnregisterClassIfUnused();
}

void Win32Window::FreeSurface() {
    if (surfaceDc) {
        ::SelectObject(surfaceDc, surfaceDefault);
        ::DeleteDC(surfaceDc);
    }
    if (surface) ::DeleteObject(surface);
    surfaceDc = nullptr;
    surface = nullptr;
    surfaceBits = nullptr;
    surfaceWidth = surfaceHeight = 0;
}

bool Win32Window::ResizeSurface(int width, int height) {
    if (width == surfaceWidth && height == surfaceHeight && surface) return true;
    FreeSurface();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows from the top, as the renderer's buffer
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;  // 0x00RRGGBB in memory order B, G, R, x: the renderer's layout
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    surface = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    surfaceDc = ::CreateCompatibleDC(nullptr);
    if (!surface || !surfaceDc || !bits) {
        FreeSurface();
        return false;
    }
    surfaceDefault = ::SelectObject(surfaceDc, surface);
    surfaceBits = static_cast<uint32_t*>(bits);
    surfaceWidth = width;
    surfaceHeight = height;
    std::memset(surfaceBits, 0, static_cast<size_t>(width) * height * 4);
    return true;
}

void Win32Window::Show(bool visible) {
    if (destroyed) return;
    if (!visible) {
        if (capturing) CapturePointer(false);
        if (focused) TakeKeyboardFocus(false);
    }
    ::ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32Window::SetSize(int width, int height) {
    if (destroyed) return;
    width = std::max(width, 1);
    height = std::max(height, 1);
    ResizeSurface(width, height);
    ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Window::Present(const PixelsView& pixels, int x, int y, int w, int h) {
    if (destroyed || !surfaceBits || !pixels.pixels) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min({x + w, pixels.width, surfaceWidth});
    const int y1 = std::min({y + h, pixels.height, surfaceHeight});
    if (x1 <= x0 || y1 <= y0) return;
    for (int row = y0; row < y1; ++row)
        std::memcpy(surfaceBits + static_cast<size_t>(row) * surfaceWidth + x0,
                    pixels.pixels + static_cast<size_t>(row) * pixels.stride + x0, static_cast<size_t>(x1 - x0) * 4);
    ::GdiFlush();
    if (HDC dc = ::GetDC(hwnd)) {
        ::BitBlt(dc, x0, y0, x1 - x0, y1 - y0, surfaceDc, x0, y0, SRCCOPY);
        ::ReleaseDC(hwnd, dc);
    }
}

void Win32Window::SetCursor(ECursor newCursor) {
    cursor = newCursor;
    // Shown now if the pointer is over the window; WM_SETCURSOR keeps it there.
    POINT p{};
    if (!destroyed && ::GetCursorPos(&p) && ::WindowFromPoint(p) == hwnd)
        ::SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void Win32Window::TakeKeyboardFocus(bool take) {
    if (destroyed || take == focused) return;
    focused = take;
    if (take) ::SetFocus(hwnd);
}

void Win32Window::CapturePointer(bool capture) {
    if (destroyed || capture == capturing) return;
    capturing = capture;
    if (capture) {
        ::SetCapture(hwnd);
    } else if (::GetCapture() == hwnd) {
        ::ReleaseCapture();
    }
}

bool Win32Window::DispatchEvents() {
    // The host's message loop normally delivers the window's messages; this serves callers that
    // have none (tools, tests) and reports a window the host has destroyed.
    MSG msg;
    while (!destroyed && ::PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return !destroyed && ::IsWindow(hwnd);
}

PointerEvent Win32Window::PointerAt(LPARAM position, WPARAM keys) const {
    PointerEvent e;
    e.x = static_cast<float>(GET_X_LPARAM(position));
    e.y = static_cast<float>(GET_Y_LPARAM(position));
    e.left = (keys & MK_LBUTTON) != 0;
    e.right = (keys & MK_RBUTTON) != 0;
    e.middle = (keys & MK_MBUTTON) != 0;
    e.shift = (keys & MK_SHIFT) != 0;
    e.ctrl = (keys & MK_CONTROL) != 0;
    e.alt = AltHeld();
    return e;
}

void Win32Window::OnButton(UINT message, WPARAM keys, LPARAM position) {
    PointerEvent e = PointerAt(position, keys);
    // Presses and releases name only their own button.
    e.left = message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP;
    e.right = message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK || message == WM_RBUTTONUP;
    e.middle = message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK || message == WM_MBUTTONUP;
    switch (message) {
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            listener.OnPointerUp(e);
            return;
        case WM_LBUTTONDBLCLK:
            e.clicks = 2;
            break;
        default:
            break;
    }
    // A click in the editor gives it the keyboard, as in any window: keys it does not use go on to
    // the host (see WM_KEYDOWN), and the delta watchdog sees the editor focused while it is held.
    if (::GetFocus() != hwnd) ::SetFocus(hwnd);
    listener.OnPointerDown(e);
}

void Win32Window::OnCharacter(wchar_t unit) {
    char32_t code = unit;
    if (unit >= 0xD800 && unit < 0xDC00) {
        highSurrogate = unit;
        return;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
        if (!highSurrogate) return;
        code = 0x10000 + ((static_cast<char32_t>(highSurrogate) - 0xD800) << 10) + (unit - 0xDC00);
    }
    highSurrogate = 0;
    if (code < 0x20 || code == 0x7F) return;  // control characters arrive as keys
    listener.OnKey(WithModifiers(IKeyPress::Char(code)));
}

LRESULT CALLBACK Win32Window::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || self->hwnd != hwnd) {
        // Messages during creation, before hwnd_ is known.
        if (self && !self->hwnd)
            self->hwnd = hwnd;
        else
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            OnButton(message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            if (!trackingLeave) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
                trackingLeave = ::TrackMouseEvent(&track) != FALSE;
            }
            listener.OnPointerMove(PointerAt(lParam, wParam));
            return 0;
        case WM_MOUSELEAVE:
            trackingLeave = false;
            // While captured the drag goes on outside; the release ends it.
            if (!capturing) listener.OnPointerLeave();
            return 0;
        case WM_MOUSEWHEEL: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
            ::ScreenToClient(hwnd, &p);
            PointerEvent e = PointerAt(MAKELPARAM(p.x, p.y), GET_KEYSTATE_WPARAM(wParam));
            e.wheel = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
            listener.OnPointerWheel(e);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window (or the system, for a menu or a task switch) took the pointer mid-drag.
            if (capturing && reinterpret_cast<HWND>(lParam) != hwnd) {
                capturing = false;
                listener.OnFocusLost();
            }
            return 0;
        case WM_KILLFOCUS:
            if (focused) {
                focused = false;
                listener.OnFocusLost();
            }
            return 0;
        case WM_GETDLGCODE:
            // Hosts that run the editor inside a dialog must still hand it Tab, Enter and the arrows.
            return focused ? DLGC_WANTALLKEYS | DLGC_WANTCHARS : 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            if (!focused) break;  // to the parent, below
            if (const int vk = VirtualKey(wParam)) listener.OnKey(WithModifiers(IKeyPress::Key(vk)));
            return 0;
        }
        case WM_CHAR:
            if (!focused) break;
            OnCharacter(static_cast<wchar_t>(wParam));
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            if (focused) return 0;
            break;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                static const LPCWSTR kShapes[] = {IDC_ARROW, IDC_SIZENWSE, IDC_IBEAM};
                ::SetCursor(::LoadCursorW(nullptr, kShapes[static_cast<size_t>(cursor)]));
                return TRUE;
            }
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            const RECT& r = ps.rcPaint;
            if (dc && surfaceDc)
                ::BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, surfaceDc, r.left, r.top, SRCCOPY);
            ::EndPaint(hwnd, &ps);
            if (r.right > r.left && r.bottom > r.top)
                listener.OnExpose(r.left, r.top, r.right - r.left, r.bottom - r.top);
            return 0;
        }
        case kDpiChanged:
        case kDpiChangedAfterParent: {
            // WM_DPICHANGED carries the new dpi (x and y alike); a child told after its parent gets none
            // and asks its window. The suggested rectangle is left alone: the new size goes through the host.
            const UINT announced = message == kDpiChanged ? LOWORD(wParam) : 0;
            listener.OnScreenScaleChanged(static_cast<float>(announced ? announced : WindowDpi(hwnd)) / 96.f);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;  // the surface covers everything: no flash of the class background
        case WM_SIZE:
            ResizeSurface(std::max<int>(LOWORD(lParam), 1), std::max<int>(HIWORD(lParam), 1));
            return 0;
        case WM_DESTROY:
            destroyed = true;
            capturing = false;
            focused = false;
            return 0;
        default:
            break;
    }
    // Keys the editor does not take belong to the host (transport, shortcuts).
    if (message >= WM_KEYFIRST && message <= WM_KEYLAST) {
        if (HWND parent = ::GetParent(hwnd)) return ::SendMessageW(parent, message, wParam, lParam);
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

float SystemScreenScale() {
    return static_cast<float>(SystemDpi()) / 96.f;
}

std::unique_ptr<Window> OpenChildWindow(uintptr_t parent, int width, int height, WindowListener& listener) {
    return Win32Window::Open(reinterpret_cast<HWND>(parent), width, height, listener);
}

}  // namespace iplug::igraphics::platform
