// The plug-in's editor as a Windows host meets it: created for "win32", embedded in the host's window,
// drawn on the host's timer, a click on a button reaching its parameter, sized by the host, moved to
// a monitor of another dpi, and closed and opened again.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "hostkit/hostkit.h"

namespace {

void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

LRESULT CALLBACK HostProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeHostWindow(int width, int height) {
    static const bool kRegistered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProcedure;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OrvaneTestEditorHost";
        return ::RegisterClassExW(&wc) != 0;
    }();
    EXPECT_TRUE(kRegistered);
    HWND hwnd = ::CreateWindowExW(0, L"OrvaneTestEditorHost", L"Host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                  width, height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetForegroundWindow(hwnd);
    Pump();
    return hwnd;
}

struct EditorRig {
    hostkit::Library library{ORVANE_CLAP_PATH};
    hostkit::TestHost host;
    hostkit::Instance inst{library, host};
    const clap_plugin_gui_t* gui = nullptr;
    HWND parent = nullptr;

    EditorRig() {
        EXPECT_TRUE(inst.Init());
        gui = inst.Gui();
    }
    ~EditorRig() {
        if (gui) gui->destroy(inst.Clap());
        if (parent) ::DestroyWindow(parent);
    }

    // Creates the editor, sizes a host window to it and embeds it there.
    HWND Open() {
        const clap_plugin_t* p = inst.Clap();
        EXPECT_TRUE(gui->create(p, CLAP_WINDOW_API_WIN32, false));
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(gui->get_size(p, &w, &h));
        if (!parent) parent = MakeHostWindow(static_cast<int>(w), static_cast<int>(h));
        ::SetWindowPos(parent, nullptr, 0, 0, static_cast<int>(w), static_cast<int>(h), SWP_NOZORDER | SWP_NOMOVE);
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_WIN32;
        window.win32 = parent;
        // The editor opens with set_parent; show asks nothing more of it.
        EXPECT_TRUE(gui->set_parent(p, &window));
        gui->show(p);
        Tick();
        return ::GetWindow(parent, GW_CHILD);
    }

    // What a host's timers do between frames: the plug-in's timers fire, the window's messages run.
    void Tick() {
        const auto* timers = inst.Ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        for (int i = 0; i < 3; ++i) {
            Pump();
            if (timers)
                for (const hostkit::HostCall& c : host.Calls("timer.register")) timers->on_timer(inst.Clap(), c.b);
            Pump();
            ::Sleep(20);
        }
    }

    double Value(const char* name) { return inst.Value(inst.FindParam(name)->id).value(); }
};

SIZE ClientSize(HWND window) {
    RECT r{};
    ::GetClientRect(window, &r);
    return {r.right, r.bottom};
}

void SendMouse(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    ASSERT_EQ(::SendInput(1, &in, sizeof in), 1u);
}

// An absolute move through the input queue, then handled up to the point where the system's cursor
// is there: presses that follow happen at that point.
void MoveTo(EditorRig& rig, HWND window, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = static_cast<LONG>((p.x * 65535 + (w - 1) / 2) / (w - 1));
    in.mi.dy = static_cast<LONG>((p.y * 65535 + (h - 1) / 2) / (h - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ASSERT_EQ(::SendInput(1, &in, sizeof in), 1u);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    POINT now{};
    while (::GetCursorPos(&now) && (std::abs(now.x - p.x) > 1 || std::abs(now.y - p.y) > 1) &&
           std::chrono::steady_clock::now() < giveUp)
        rig.Tick();
    rig.Tick();
}

void Click(EditorRig& rig, HWND window, int x, int y) {
    MoveTo(rig, window, x, y);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    SendMouse(MOUSEEVENTF_LEFTUP);
}

TEST(Win32Editor, OpensInTheHostWindowDrawsAndAClickOnAButtonSetsItsParameter) {
    EditorRig rig;
    ASSERT_NE(rig.gui, nullptr);
    const HWND editor = rig.Open();
    ASSERT_NE(editor, nullptr);
    const SIZE size = ClientSize(editor);
    EXPECT_EQ(size.cx, ClientSize(rig.parent).cx);
    EXPECT_EQ(size.cy, ClientSize(rig.parent).cy);

    // The background artwork is on screen: not the black of an empty surface everywhere.
    HDC dc = ::GetDC(editor);
    int drawn = 0;
    for (int i = 1; i < 10; ++i) drawn += ::GetPixel(dc, size.cx * i / 10, size.cy * i / 10) != RGB(0, 0, 0);
    ::ReleaseDC(editor, dc);
    EXPECT_GT(drawn, 5);

    // GLUE sits at (1140..1288, 41..105) on the 1400 x 910 design canvas.
    ASSERT_EQ(rig.Value("Mode"), 0.0);
    const double scale = static_cast<double>(size.cx) / 1400.0;
    Click(rig, editor, static_cast<int>(1214 * scale), static_cast<int>(73 * scale));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rig.Value("Mode") != 1.0 && std::chrono::steady_clock::now() < giveUp) rig.Tick();
    EXPECT_EQ(rig.Value("Mode"), 1.0);
}

void SendKey(WORD vk) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(::SendInput(2, in, sizeof(INPUT)), 2u);
}

void Type(const wchar_t* text) {
    for (; *text; ++text) {
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = *text;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        ASSERT_EQ(::SendInput(2, in, sizeof(INPUT)), 2u);
    }
}

bool TickUntil(EditorRig& rig, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < giveUp) rig.Tick();
    return done();
}

TEST(Win32Editor, AKnobDragAndItsTypedValueReachTheParameter) {
    EditorRig rig;
    ASSERT_NE(rig.gui, nullptr);
    const HWND editor = rig.Open();
    ASSERT_NE(editor, nullptr);
    const double scale = static_cast<double>(ClientSize(editor).cx) / 1400.0;
    auto at = [&](double design) { return static_cast<int>(design * scale); };

    // THRESHOLD: centre (224, 516), radius 75; its value text below it. The drag reaches the parameter.
    const double before = rig.Value("Threshold");
    MoveTo(rig, editor, at(224), at(516));
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    rig.Tick();
    for (int step = 1; step <= 6; ++step) {
        MoveTo(rig, editor, at(224), at(516) - 20 * step);
        rig.Tick();
    }
    SendMouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(TickUntil(rig, [&] { return rig.Value("Threshold") != before; }));

    // A click on the value text opens the entry, which takes the keyboard.
    Click(rig, editor, at(224), at(633));
    ASSERT_TRUE(TickUntil(rig, [&] { return ::GetFocus() == editor; }));
    rig.Tick();
    for (int i = 0; i < 12; ++i) SendKey(VK_BACK);
    Type(L"-30");
    SendKey(VK_RETURN);
    const auto id = rig.inst.FindParam("Threshold")->id;
    const double typed = rig.inst.Parse(id, "-30").value();
    EXPECT_TRUE(TickUntil(rig, [&] { return rig.Value("Threshold") == typed; })) << rig.Value("Threshold");
}

struct Size {
    uint32_t w, h;
    bool operator==(const Size& o) const { return w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.w << "x" << s.h;
}

// The monitor dpi messages (their names need a newer WINVER than the build's).
constexpr UINT kDpiChanged = 0x02E0, kDpiChangedAfterParent = 0x02E3;

// A new monitor dpi: the editor keeps its draw scale and asks the host for its size in pixels of the
// new screen (1400 s wide, the height 13/20 of it rounded half up), then takes the size the host sets.
// The dpi the message carries counts; a repeat of it asks nothing; the after-parent notice carries
// none, so the window's own dpi (the one it opened at) brings the first size back.
TEST(Win32Editor, ANewMonitorDpiAsksTheHostForTheSizeAtItsScale) {
    struct Case {
        UINT dpi;
        Size size;
    };
    constexpr Case kCases[] = {{120, {1750, 1138}}, {144, {2100, 1365}}, {192, {2800, 1820}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("dpi " + std::to_string(c.dpi));
        EditorRig rig;
        ASSERT_NE(rig.gui, nullptr);
        const clap_plugin_t* p = rig.inst.Clap();
        const HWND editor = rig.Open();
        ASSERT_NE(editor, nullptr);
        Size opened{};
        ASSERT_TRUE(rig.gui->get_size(p, &opened.w, &opened.h));
        ASSERT_EQ(opened, (Size{1400, 910})) << "wine's screen is 96 dpi";
        auto requests = [&] {
            std::vector<Size> sizes;
            for (const hostkit::HostCall& call : rig.host.Calls("gui.request_resize"))
                sizes.push_back({call.a, call.b});
            return sizes;
        };
        // As a host answers an accepted request: its frame first, then the editor.
        auto hostSets = [&](Size s) {
            ::SetWindowPos(rig.parent, nullptr, 0, 0, static_cast<int>(s.w), static_cast<int>(s.h),
                           SWP_NOZORDER | SWP_NOMOVE);
            EXPECT_TRUE(rig.gui->set_size(p, s.w, s.h));
            rig.Tick();
            Size got{};
            EXPECT_TRUE(rig.gui->get_size(p, &got.w, &got.h));
            EXPECT_EQ(got, s);
            EXPECT_EQ(ClientSize(editor).cx, static_cast<LONG>(s.w));
            EXPECT_EQ(ClientSize(editor).cy, static_cast<LONG>(s.h));
            Size adjusted = s;
            EXPECT_TRUE(rig.gui->adjust_size(p, &adjusted.w, &adjusted.h));
            EXPECT_EQ(adjusted, s);
        };

        RECT suggested{0, 0, static_cast<LONG>(c.size.w), static_cast<LONG>(c.size.h)};
        ::SendMessageW(editor, kDpiChanged, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
        rig.Tick();
        ASSERT_EQ(requests(), std::vector<Size>{c.size});
        hostSets(c.size);

        ::SendMessageW(editor, kDpiChanged, MAKEWPARAM(c.dpi, c.dpi), reinterpret_cast<LPARAM>(&suggested));
        rig.Tick();
        EXPECT_EQ(requests().size(), 1u) << "the same dpi again asks nothing";

        ::SendMessageW(editor, kDpiChangedAfterParent, 0, 0);
        rig.Tick();
        ASSERT_EQ(requests(), (std::vector<Size>{c.size, opened}));
        hostSets(opened);
    }
}

TEST(Win32Editor, FollowsTheHostsSizeAndOpensAgainAfterClosing) {
    EditorRig rig;
    ASSERT_NE(rig.gui, nullptr);
    const clap_plugin_t* p = rig.inst.Clap();
    HWND editor = rig.Open();
    ASSERT_NE(editor, nullptr);

    uint32_t w = 700, h = 455;
    ASSERT_TRUE(rig.gui->adjust_size(p, &w, &h));
    ::SetWindowPos(rig.parent, nullptr, 0, 0, static_cast<int>(w), static_cast<int>(h), SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_TRUE(rig.gui->set_size(p, w, h));
    rig.Tick();
    EXPECT_EQ(ClientSize(editor).cx, static_cast<LONG>(w));
    EXPECT_EQ(ClientSize(editor).cy, static_cast<LONG>(h));

    rig.gui->destroy(p);
    EXPECT_FALSE(::IsWindow(editor));
    editor = rig.Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(::IsWindowVisible(editor));
}

}  // namespace
