// The Win32 editor window inside a host window of the test's own, with input through SendInput (the
// system's own path for the mouse and the keyboard): pixels read back, resize, pointer, double click,
// wheel, capture during a drag, keys only while focused, focus loss, cursors, the window-system
// queries and the delta watchdog on them, and closing and reopening.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "editor/DeltaWatchdog.h"
#include "framework/graphics/platform/PlatformWindow.h"

namespace {

namespace platform = iplug::igraphics::platform;
using iplug::igraphics::ECursor;
using iplug::igraphics::IKeyPress;
using iplug::igraphics::kVkBack;
using iplug::igraphics::kVkNone;
using iplug::igraphics::kVkReturn;

// Only the member that fits the kind is filled: pointer for Down, Up, Move and Wheel, key for Key.
// Leave, FocusLost and Exposed leave both at their defaults.
struct Recorded {
    enum class EKind { Down, Up, Move, Wheel, Leave, Key, FocusLost, Exposed } kind;
    platform::PointerEvent pointer{};
    IKeyPress key{};
};
using Kind = Recorded::EKind;

class RecordingListener final : public platform::WindowListener {
public:
    std::vector<Recorded> events;

    void OnPointerDown(const platform::PointerEvent& e) override { Add(Kind::Down, e); }
    void OnPointerUp(const platform::PointerEvent& e) override { Add(Kind::Up, e); }
    void OnPointerMove(const platform::PointerEvent& e) override { Add(Kind::Move, e); }
    void OnPointerWheel(const platform::PointerEvent& e) override { Add(Kind::Wheel, e); }
    void OnPointerLeave() override { events.push_back({Kind::Leave}); }
    void OnKey(const IKeyPress& e) override {
        Recorded r{Kind::Key};
        r.key = e;
        events.push_back(r);
    }
    void OnFocusLost() override { events.push_back({Kind::FocusLost}); }
    void OnExpose(int, int, int, int) override { events.push_back({Kind::Exposed}); }

    std::vector<Recorded> Of(Kind kind) const {
        std::vector<Recorded> out;
        for (const Recorded& r : events)
            if (r.kind == kind) out.push_back(r);
        return out;
    }
    size_t Count(Kind kind) const { return Of(kind).size(); }

private:
    void Add(Kind kind, const platform::PointerEvent& e) {
        Recorded r{kind};
        r.pointer = e;
        events.push_back(r);
    }
};

// Handles the thread's messages until the condition holds; false if it never does within a generous
// bound (a fault, not a measure of speed).
bool PumpUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Checked after the queue is drained, so done() sees the effect of every message handled
        // so far, and at least once whatever the time. The wait below wakes on new input or after
        // 10 ms, so a condition that no message announces is still polled.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Handles what is queued now, and what the system still delivers shortly after.
void Settle() {
    // An always-true condition makes PumpUntil drain the queue once and return; five rounds give
    // late messages about 100 ms to arrive. Tests also call this where they expect nothing to
    // happen and so have no condition to wait for.
    for (int i = 0; i < 5; ++i) PumpUntil([] { return true; }), ::Sleep(20);
}

LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A host's top-level window, as a DAW gives the plug-in for its editor.
class HostWindow {
public:
    HostWindow() {
        // Each test builds its own host, but a class name can be registered only once per process,
        // so the initialiser runs for the first host and later ones reuse the class.
        static const bool kRegistered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = HostProcedure;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            wc.lpszClassName = L"OrvaneTestHost";
            return ::RegisterClassExW(&wc) != 0;
        }();
        EXPECT_TRUE(kRegistered);
        // A popup without border or caption has a client area equal to its full 640 x 480, so the
        // tests can pick points outside the editor yet inside the host. WS_CLIPCHILDREN keeps the
        // host's own painting off the editor's pixels.
        hwnd = ::CreateWindowExW(0, L"OrvaneTestHost", L"Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 640,
                                 480, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(hwnd, nullptr);
        ::SetForegroundWindow(hwnd);
        ::SetActiveWindow(hwnd);
        Settle();
    }
    ~HostWindow() {
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        Settle();
    }
    uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(hwnd); }
    HWND hwnd = nullptr;
};

// Member order matters: members are destroyed in reverse, so the editor window goes first, while
// the listener and the host window it was opened with still exist.
struct Editor {
    HostWindow host;
    RecordingListener listener;
    std::unique_ptr<platform::Window> window;

    explicit Editor(int width = 320, int height = 200) {
        window = platform::OpenChildWindow(host.Handle(), width, height, listener);
        // The fatal ASSERT macros do not work in a constructor, so each test repeats the check
        // with ASSERT_TRUE(e.window) before it calls Hwnd() or Screen(), which dereference window.
        EXPECT_TRUE(window);
        if (!window) return;
        window->Show(true);
        Settle();
    }
    HWND Hwnd() const { return reinterpret_cast<HWND>(window->Handle()); }
    // A point of the editor window in screen coordinates.
    POINT Screen(int x, int y) const {
        POINT p{x, y};
        ::ClientToScreen(Hwnd(), &p);
        return p;
    }
};

// A negative x, as in the default, leaves the cursor where it is; button and wheel events then act
// at the place of the last MoveTo. A failed ASSERT here ends only this helper, not the test that
// called it.
void SendMouse(DWORD flags, POINT at = {-1, -1}, int wheel = 0) {
    if (at.x >= 0) ::SetCursorPos(at.x, at.y);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = static_cast<DWORD>(wheel);
    ASSERT_EQ(::SendInput(1, &in, sizeof in), 1u);
}

void MoveTo(POINT p) {
    ::SetCursorPos(p.x, p.y);
    // A relative motion of zero: the cursor stays at p, but an input event still goes through the
    // system even if the cursor was already there.
    SendMouse(MOUSEEVENTF_MOVE);
}

void SendKey(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ASSERT_EQ(::SendInput(1, &in, sizeof in), 1u);
}

void Type(wchar_t c) {
    INPUT in[2]{};
    for (INPUT& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wScan = c;
        // With this flag wScan carries a UTF-16 unit instead of a scan code and wVk stays 0, so
        // the text does not depend on the keyboard layout. TranslateMessage in PumpUntil turns it
        // into a character message.
        i.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    in[1].ki.dwFlags |= KEYEVENTF_KEYUP;
    ASSERT_EQ(::SendInput(2, in, sizeof(INPUT)), 2u);
}

COLORREF PixelOnScreen(HWND window, int x, int y) {
    // GetDC covers the client area, so x and y count from its top left corner. A point outside the
    // visible region reads as CLR_INVALID, which matches no expected colour.
    HDC dc = ::GetDC(window);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return c;
}

// 0xAARRGGBB as GDI's 0x00BBGGRR.
COLORREF AsColorref(uint32_t argb) {
    // The alpha byte is dropped: 0xFF4A3F5A gives red 0x4A, green 0x3F and blue 0x5A, so
    // 0x005A3F4A.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

TEST(Win32Window, OpensAsAChildOfTheHostWindowOrSaysWhyNot) {
    Editor e;
    ASSERT_TRUE(e.window);
    EXPECT_EQ(::GetParent(e.Hwnd()), e.host.hwnd);
    // GetParent also returns the owner of a popup, so the style check is needed to show a true
    // child window.
    EXPECT_TRUE(::GetWindowLongW(e.Hwnd(), GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(::IsWindowVisible(e.Hwnd()));
    RECT r{};
    ::GetClientRect(e.Hwnd(), &r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 200);
    EXPECT_EQ(e.window->EventFileDescriptor(), -1);
    const float scale = e.window->ScreenScale();
    EXPECT_GE(scale, 1.f);
    EXPECT_LE(scale, 4.f);

    RecordingListener listener;
    EXPECT_FALSE(platform::OpenChildWindow(0, 10, 10, listener));
    HWND gone = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ::DestroyWindow(gone);
    EXPECT_FALSE(platform::OpenChildWindow(reinterpret_cast<uintptr_t>(gone), 10, 10, listener));
}

TEST(Win32Window, PresentedPixelsReadBackExactlyAndAfterAResize) {
    Editor e(64, 48);
    ASSERT_TRUE(e.window);
    const int stride = 100;  // wider than the window: the view's stride is honoured
    std::vector<uint32_t> pixels(static_cast<size_t>(stride) * 80);
    // Each pixel encodes its place: red is 2x (at most 198) and green 3y (at most 237), so neither
    // overflows its byte and a wrong stride or a shifted row shows as a wrong colour. At (37, 21)
    // the value is 0xFF4A3F5A.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < stride; ++x)
            pixels[static_cast<size_t>(y) * stride + x] =
                0xFF000000u | (uint32_t(x * 2) << 16) | (uint32_t(y * 3) << 8) | 0x5A;
    platform::PixelsView view{pixels.data(), 96, 80, stride};

    e.window->Present(view, 0, 0, 64, 48);
    // Nothing is pumped between Present and these reads, so Present has to have drawn by the time
    // it returns.
    for (POINT p : {POINT{0, 0}, POINT{63, 0}, POINT{10, 47}, POINT{37, 21}})
        EXPECT_EQ(PixelOnScreen(e.Hwnd(), p.x, p.y), AsColorref(pixels[size_t(p.y) * stride + p.x]))
            << p.x << "," << p.y;

    // Only the region asked for changes.
    std::vector<uint32_t> white(pixels.size(), 0xFFFFFFFFu);
    // The region covers columns and rows 8 to 11: (9, 9) turns white, while (12, 12), the first
    // pixel past its corner, keeps the pattern.
    e.window->Present({white.data(), 96, 80, stride}, 8, 8, 4, 4);
    EXPECT_EQ(PixelOnScreen(e.Hwnd(), 9, 9), RGB(255, 255, 255));
    EXPECT_EQ(PixelOnScreen(e.Hwnd(), 12, 12), AsColorref(pixels[12 * stride + 12]));

    e.window->SetSize(96, 80);
    Settle();
    RECT r{};
    ::GetClientRect(e.Hwnd(), &r);
    EXPECT_EQ(r.right, 96);
    EXPECT_EQ(r.bottom, 80);
    e.window->Present(view, 0, 0, 96, 80);
    EXPECT_EQ(PixelOnScreen(e.Hwnd(), 95, 79), AsColorref(pixels[79 * stride + 95]));
    // A region past the window is clipped, not written out of bounds.
    e.window->Present(view, 90, 70, 50, 50);

    // Uncovered again after being hidden: the window repaints and tells the listener.
    e.listener.events.clear();
    e.window->Show(false);
    e.window->Show(true);
    ::RedrawWindow(e.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Exposed) > 0; }));
    // No Present came after the hiding, so this colour must come from what the window kept of the
    // earlier ones.
    EXPECT_EQ(PixelOnScreen(e.Hwnd(), 40, 30), AsColorref(pixels[30 * stride + 40]));
}

TEST(Win32Window, PointerButtonsDoubleClickWheelAndModifiersReachTheListener) {
    Editor e;
    ASSERT_TRUE(e.window);
    MoveTo(e.Screen(30, 40));
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Move) > 0; }));
    const auto move = e.listener.Of(Kind::Move).back().pointer;
    EXPECT_EQ(move.x, 30.f);
    EXPECT_EQ(move.y, 40.f);

    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
    // The releases come last, so with both recorded the two presses are there as well. The four
    // events are sent back to back at one spot to stay within the system's double-click time and
    // distance.
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Up) == 2; }));
    const auto downs = e.listener.Of(Kind::Down);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].pointer.clicks, 1);
    EXPECT_EQ(downs[1].pointer.clicks, 2);
    EXPECT_TRUE(downs[0].pointer.left);
    EXPECT_FALSE(downs[0].pointer.right);
    EXPECT_EQ(downs[0].pointer.x, 30.f);
    // A click gives the editor the keyboard focus (the delta watchdog counts on it).
    EXPECT_EQ(::GetFocus(), e.Hwnd());

    SendMouse(MOUSEEVENTF_RIGHTDOWN);
    SendMouse(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Up) == 3; }));
    EXPECT_TRUE(e.listener.Of(Kind::Down).back().pointer.right);
    EXPECT_FALSE(e.listener.Of(Kind::Down).back().pointer.left);

    SendKey(VK_SHIFT, false);
    // -240 is two notches of 120, reported as -2. Shift goes down before and up after through the
    // same input queue, so it is still held when the wheel turn is handled.
    SendMouse(MOUSEEVENTF_WHEEL, {-1, -1}, -2 * WHEEL_DELTA);
    SendKey(VK_SHIFT, true);
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Wheel) == 1; }));
    const auto wheel = e.listener.Of(Kind::Wheel).back().pointer;
    EXPECT_EQ(wheel.wheel, -2.f);
    EXPECT_TRUE(wheel.shift);
    // Wheel messages carry screen coordinates, unlike move and button messages, so these values
    // show the conversion to the client area.
    EXPECT_EQ(wheel.x, 30.f);
    EXPECT_EQ(wheel.y, 40.f);

    // Leaving without a drag is reported.
    MoveTo(e.Screen(400, 300));
    EXPECT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Leave) == 1; }));
}

TEST(Win32Window, CaptureKeepsADragComingOutsideTheWindowUntilTheRelease) {
    Editor e;
    ASSERT_TRUE(e.window);
    auto queries = platform::MakeWindowQueries(*e.window);
    MoveTo(e.Screen(100, 100));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Down) == 1; }));
    e.window->CapturePointer(true);
    EXPECT_EQ(queries->CaptureWindow(), e.window->Handle());
    EXPECT_TRUE(queries->LeftButtonDown());
    // The editor holds a button in its own window: the delta audition may stay.
    EXPECT_TRUE(orvane_editor::DeltaMayStayHeld(*queries, e.window->Handle()));

    MoveTo(e.Screen(500, 350));  // outside the 320 x 200 window, inside the host
    // Waits for the position, not a count, because moves were recorded before this one. The empty
    // check must come first, as back() on an empty vector is undefined.
    ASSERT_TRUE(PumpUntil([&] {
        const auto moves = e.listener.Of(Kind::Move);
        return !moves.empty() && moves.back().pointer.x == 500.f;
    }));
    EXPECT_TRUE(e.listener.Of(Kind::Move).back().pointer.left);
    EXPECT_EQ(e.listener.Count(Kind::Leave), 0u);
    SendMouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Up) == 1; }));
    EXPECT_EQ(e.listener.Of(Kind::Up).back().pointer.x, 500.f);
    EXPECT_FALSE(queries->LeftButtonDown());
    EXPECT_FALSE(orvane_editor::DeltaMayStayHeld(*queries, e.window->Handle()));
    e.window->CapturePointer(false);
    EXPECT_EQ(queries->CaptureWindow(), 0u);

    // Another window taking the capture mid-drag ends the drag.
    e.window->CapturePointer(true);
    const size_t lostBefore = e.listener.Count(Kind::FocusLost);
    ::SetCapture(e.host.hwnd);
    EXPECT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::FocusLost) == lostBefore + 1; }));
    ::ReleaseCapture();
}

TEST(Win32Window, KeysReachTheListenerOnlyWhileItHoldsTheFocus) {
    Editor e;
    ASSERT_TRUE(e.window);
    ::SetFocus(e.Hwnd());  // as after a click, without text entry
    // The window has the Win32 focus, but TakeKeyboardFocus has not been called, so the character
    // must not be recorded.
    Type(L'x');
    Settle();
    EXPECT_EQ(e.listener.Count(Kind::Key), 0u);

    e.window->TakeKeyboardFocus(true);
    EXPECT_EQ(::GetFocus(), e.Hwnd());
    Type(L'a');
    Type(L'\u00e9');
    SendKey(VK_BACK, false);
    SendKey(VK_BACK, true);
    SendKey(VK_RETURN, false);
    SendKey(VK_RETURN, true);
    // Four events for the two characters, Backspace and Return: releases add none, nor do the
    // character messages that TranslateMessage also makes for Backspace and Return.
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::Key) == 4; }));
    const auto keys = e.listener.Of(Kind::Key);
    EXPECT_EQ(keys[0].key.vk, kVkNone);
    EXPECT_STREQ(keys[0].key.utf8, "a");
    EXPECT_STREQ(keys[1].key.utf8, "\xc3\xa9");
    EXPECT_EQ(keys[2].key.vk, kVkBack);
    EXPECT_EQ(keys[3].key.vk, kVkReturn);

    // The host's window taking the focus ends the text entry.
    ::SetFocus(e.host.hwnd);
    ASSERT_TRUE(PumpUntil([&] { return e.listener.Count(Kind::FocusLost) == 1; }));
    Type(L'b');
    Settle();
    EXPECT_EQ(e.listener.Count(Kind::Key), 4u);

    // Released by the editor: no focus-lost notice for its own decision.
    e.window->TakeKeyboardFocus(true);
    e.window->TakeKeyboardFocus(false);
    Settle();
    EXPECT_EQ(e.listener.Count(Kind::FocusLost), 1u);
}

TEST(Win32Window, CursorFollowsTheRequestedShape) {
    Editor e;
    ASSERT_TRUE(e.window);
    MoveTo(e.Screen(50, 50));
    Settle();
    const struct {
        ECursor cursor;
        LPCWSTR shape;
    } cases[] = {{ECursor::IBEAM, IDC_IBEAM}, {ECursor::SIZENWSE, IDC_SIZENWSE}, {ECursor::ARROW, IDC_ARROW}};
    for (const auto& c : cases) {
        e.window->SetCursor(c.cursor);
        // From the second case on the cursor is already at this point; the input event is still
        // sent so that the window is asked for its cursor again.
        MoveTo(e.Screen(51, 50));
        Settle();
        // System cursors are shared, so loading the same one again gives the same handle and the
        // handles can be compared.
        EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.shape)) << static_cast<int>(c.cursor);
    }
}

TEST(Win32Window, QueriesAnswerAboutTheLiveWindows) {
    Editor e;
    ASSERT_TRUE(e.window);
    auto queries = platform::MakeWindowQueries(*e.window);
    const uintptr_t editor = e.window->Handle(), host = e.host.Handle();
    EXPECT_EQ(queries->RootAncestor(editor), host);
    EXPECT_EQ(queries->RootAncestor(host), host);
    EXPECT_TRUE(queries->IsSelfOrDescendant(host, editor));
    EXPECT_TRUE(queries->IsSelfOrDescendant(editor, editor));
    EXPECT_FALSE(queries->IsSelfOrDescendant(editor, host));
    EXPECT_FALSE(queries->IsSelfOrDescendant(0, editor));
    EXPECT_EQ(queries->FocusScope(editor), editor);
    e.window->TakeKeyboardFocus(true);
    EXPECT_EQ(queries->FocusWindow(), editor);
    EXPECT_EQ(queries->ForegroundWindow(), host);
    EXPECT_EQ(queries->CaptureWindow(), 0u);
    EXPECT_FALSE(queries->LeftButtonDown());
    // No button held: the audition ends.
    EXPECT_FALSE(orvane_editor::DeltaMayStayHeld(*queries, editor));
}

TEST(Win32Window, ClosesAndReopensAndSurvivesAHostThatDestroysItsWindowFirst) {
    HostWindow host;
    RecordingListener listener;
    for (int i = 0; i < 40; ++i) {
        auto window = platform::OpenChildWindow(host.Handle(), 200, 100, listener);
        ASSERT_TRUE(window) << i;
        window->Show(true);
        const HWND hwnd = reinterpret_cast<HWND>(window->Handle());
        EXPECT_TRUE(window->DispatchEvents());
        window.reset();
        // Checked without pumping: the native window must be gone when reset() returns.
        EXPECT_FALSE(::IsWindow(hwnd));
    }

    auto window = platform::OpenChildWindow(host.Handle(), 200, 100, listener);
    ASSERT_TRUE(window);
    window->Show(true);
    window->TakeKeyboardFocus(true);
    window->CapturePointer(true);
    ::DestroyWindow(host.hwnd);
    // Destroying the host destroys its child windows too, so the object now outlives its native
    // window and says so by returning false.
    EXPECT_FALSE(window->DispatchEvents());
    // Every call after the host's destruction is harmless.
    std::vector<uint32_t> pixels(200 * 100);
    window->Present({pixels.data(), 200, 100, 200}, 0, 0, 200, 100);
    window->SetSize(10, 10);
    window->SetCursor(ECursor::IBEAM);
    window->Show(false);
    window.reset();
}

}  // namespace
