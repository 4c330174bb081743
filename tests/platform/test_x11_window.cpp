// The X11 child window against a private Xvfb server: placement, pixels, pointer, keys, focus,
// grabs, the window-system queries, and resources over many openings.
#include <gtest/gtest.h>

#include "recording_listener.h"
#include "resource_counts.h"
#include "x11_test_host.h"
#include "xvfb_server.h"

#include "editor/DeltaWatchdog.h"
#include "framework/graphics/platform/X11ConnectionLoss.h"
#include "framework/graphics/platform/X11Window.h"

#include <X11/Xatom.h>
#include <cstdlib>
#include <memory>

using namespace iplug::igraphics::platform;
using namespace orvane_test;
using Kind = Recorded::EKind;
using WindowCursor = iplug::igraphics::ECursor;

namespace {

// Drives X11Window from outside through a second X client: the test host moves the pointer,
// presses buttons and keys and shifts the focus, and the window under test passes what it receives
// to a RecordingListener. The two use separate connections, so tests pump the window until an
// expected event is recorded before they check it, and call XSync after raw Xlib requests so that
// the server has handled them. Tests of a suite share one server, so focus, buttons and root
// properties have to be put back after use.
constexpr int kParentX = 40, kParentY = 30;  // the host window's place on the screen
constexpr int kWidth = 200, kHeight = 150;   // the editor window's first size

// Created before a suite's first test and deleted after its last. X11PresentTest inherits these
// functions but is a suite of its own, so it gets its own server.
XvfbServer* server = nullptr;

class X11WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XvfbServer; }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        ASSERT_FALSE(server->Name().empty()) << server->Error();
        host = std::make_unique<X11TestHost>();
        // A host without a display is dropped, so that a null host is the one sign of failure for
        // both the assertion below and TearDown.
        if (!host->GetDisplay()) host.reset();
        ASSERT_TRUE(host) << "no connection to " << server->Name();
        // KeyPressMask lets tests see the keys that the editor window leaves to its parent.
        parent = host->MakeTopLevel(kParentX, kParentY, 400, 300, KeyPressMask);
        // Parks the pointer outside the host window, which covers x 40 to 439 and y 30 to 329, so
        // that a test's first PointerTo really enters the editor.
        host->MovePointer(1000, 700);
    }

    void TearDown() override {
        if (!host) return;  // the server never started: SetUp made nothing
        window.reset();
        // Leave no button or modifier held for the next test.
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(host->GetDisplay(), host->Root(), &root, &child, &rx, &ry, &x, &y, &mask);
        // The button masks are consecutive bits, so shifting Button1Mask by b - 1 gives the mask
        // of button b. A button can still be down here when a failed assertion left a test in the
        // middle of a drag.
        for (unsigned b = 1; b <= 3; ++b)
            if (mask & (Button1Mask << (b - 1))) host->Button(b, false);
        for (KeySym k : {XK_Shift_L, XK_Control_L, XK_Alt_L}) host->KeyState(k, false);
        // Back to the server's default focus, under which keys go to the window below the pointer.
        // A later test counts on that before it takes the focus.
        XSetInputFocus(host->GetDisplay(), PointerRoot, RevertToPointerRoot, CurrentTime);
        XDestroyWindow(host->GetDisplay(), parent);
        host.reset();
    }

    // Opens and shows a window, waits for its first exposure and then empties the record, so that
    // a test sees only what it causes itself. If opening fails, the failure is recorded and null
    // is returned.
    std::unique_ptr<X11Window> OpenIn(::Window into, RecordingListener& rec, X11WindowOptions options = {}) {
        auto w = X11Window::Open(into, kWidth, kHeight, rec, options);
        EXPECT_NE(w, nullptr);
        if (!w) return w;
        w->Show(true);
        EXPECT_TRUE(PumpUntil(*w, [&] { return rec.Count(Kind::Exposed) > 0; }));
        rec.events.clear();
        return w;
    }
    void Open(X11WindowOptions options = {}) { window = OpenIn(parent, rec, options); }

    // Pointer to window coordinates (the window sits at the host window's origin).
    void PointerTo(int x, int y) { host->MovePointer(kParentX + x, kParentY + y); }

    // The count is a total over everything in rec, not a number of new events. To wait for a
    // second release, either clear rec first or ask for 2.
    bool Await(Kind kind, size_t count = 1) {
        return PumpUntil(*window, [&] { return rec.Count(kind) >= count; });
    }

    std::unique_ptr<X11TestHost> host;
    ::Window parent = 0;
    // Declared before window and so destroyed after it: the window keeps reporting to this
    // listener for as long as it lives.
    RecordingListener rec;
    std::unique_ptr<X11Window> window;
};

// Mixes position and seed, so that shifted, swapped or stale rows show up as wrong pixels. The
// seed is XORed in last: two seeds that differ in their low 24 bits give frames that differ in the
// color of every pixel.
std::vector<uint32_t> Pattern(int w, int h, uint32_t seed) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u) ^ seed;
            p[static_cast<size_t>(y) * w + x] = v;  // any alpha: the window is opaque
        }
    return p;
}

// Clears the top byte, because ReadRgb returns colors without alpha.
std::vector<uint32_t> Rgb(const std::vector<uint32_t>& argb) {
    std::vector<uint32_t> rgb(argb);
    for (uint32_t& v : rgb) v &= 0xffffffu;
    return rgb;
}

// ---------------------------------------------------------------------------------------------

TEST_F(X11WindowTest, OpensAsVisibleChildOfTheHostWindow) {
    Open();
    const auto handle = static_cast<::Window>(window->Handle());
    EXPECT_EQ(host->ParentOf(handle), parent);
    const XWindowAttributes a = host->Attributes(handle);
    EXPECT_EQ(a.width, kWidth);
    EXPECT_EQ(a.height, kHeight);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_GE(window->EventFileDescriptor(), 0);
    EXPECT_FLOAT_EQ(window->ScreenScale(), 1.f);

    window->Show(false);
    // The host asks over its own connection and nothing is pumped in between, so Show(false) must
    // have taken effect at the server by the time it returns.
    EXPECT_EQ(host->Attributes(handle).map_state, IsUnmapped);
    window->Show(true);
    EXPECT_TRUE(Await(Kind::Exposed));
    const Recorded* expose = rec.Last(Kind::Exposed);
    // A single exposure has to cover the whole window: 200 * 150 = 30000 pixels.
    EXPECT_EQ(expose->w * expose->h, kWidth * kHeight);
}

TEST_F(X11WindowTest, RefusesParentsThatDoNotExist) {
    const ::Window destroyed = host->MakeTopLevel(0, 0, 10, 10);
    XDestroyWindow(host->GetDisplay(), destroyed);
    XSync(host->GetDisplay(), False);
    // No parent at all, an id that was valid until just now, and an id that names no window.
    // Xlib's default error handler ends the process on a bad window id, so getting null back also
    // shows that the error was caught.
    for (uintptr_t bad : {uintptr_t{0}, uintptr_t{destroyed}, uintptr_t{0x7ffffff}})
        EXPECT_EQ(OpenChildWindow(bad, kWidth, kHeight, rec), nullptr) << bad;
}

TEST_F(X11WindowTest, RefusesWithoutServer) {
    const std::string display = server->Name();
    // DISPLAY belongs to the whole process and later tests open their windows through it. The
    // check below is an EXPECT, so the line that restores the value runs even if it fails.
    setenv("DISPLAY", ":9999", 1);
    EXPECT_EQ(OpenChildWindow(parent, kWidth, kHeight, rec), nullptr);
    setenv("DISPLAY", display.c_str(), 1);
}

// Both presentation paths: shared memory (Xvfb has MIT-SHM) and the protocol stream.
class X11PresentTest : public X11WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(X11PresentTest, ShowsExactRgbOfFramesRegionsAndResizedFrames) {
    const bool shared = GetParam();
    Open({.allowSharedMemory = shared});
    EXPECT_EQ(window->UsesSharedMemory(), false);  // nothing presented yet
    const auto handle = static_cast<::Window>(window->Handle());

    std::vector<uint32_t> frame = Pattern(kWidth, kHeight, 1);
    // The braces hold the pixels, width, height and stride, the stride counted in pixels; the
    // region follows as x, y, width and height.
    window->Present({frame.data(), kWidth, kHeight, kWidth}, 0, 0, kWidth, kHeight);
    // Xvfb offers shared memory, so allowing it must mean using it. Without this check both
    // parameter values could end up testing the same path.
    EXPECT_EQ(window->UsesSharedMemory(), shared);
    EXPECT_EQ(host->ReadRgb(handle, 0, 0, kWidth, kHeight), Rgb(frame));

    // Only the region changes; pixels outside it keep the previous frame.
    std::vector<uint32_t> next = Pattern(kWidth, kHeight, 0x5a5a5a);
    window->Present({next.data(), kWidth, kHeight, kWidth}, 30, 20, 50, 40);
    // The region 30, 20, 50, 40 covers x 30 to 79 and y 20 to 59. Just those pixels are taken from
    // the second frame.
    std::vector<uint32_t> expected = Rgb(frame);
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 80; ++x) expected[y * kWidth + x] = next[y * kWidth + x] & 0xffffffu;
    EXPECT_EQ(host->ReadRgb(handle, 0, 0, kWidth, kHeight), expected);

    // A region reaching past the buffer is clipped; a strided buffer is read row by row.
    constexpr int kNewW = 260, kNewH = 190, kStride = 300;
    window->SetSize(kNewW, kNewH);
    const XWindowAttributes a = host->Attributes(handle);
    EXPECT_EQ(a.width, kNewW);
    EXPECT_EQ(a.height, kNewH);
    // Rows start 300 pixels apart but only 260 of each are shown. Code that took the width for the
    // stride would start row 1 at element 260 instead of 300.
    std::vector<uint32_t> big = Pattern(kStride, kNewH, 77);
    // The region runs from (-10, -10) to (300, 230) and has to be cut down to the buffer's 260 by
    // 190 on all four sides.
    window->Present({big.data(), kNewW, kNewH, kStride}, -10, -10, kNewW + 50, kNewH + 50);
    std::vector<uint32_t> shown = host->ReadRgb(handle, 0, 0, kNewW, kNewH);
    ASSERT_EQ(shown.size(), static_cast<size_t>(kNewW) * kNewH);
    // Counting the mismatches gives one failure with a number instead of up to 49400 separate
    // ones.
    int wrong = 0;
    for (int y = 0; y < kNewH; ++y)
        for (int x = 0; x < kNewW; ++x) wrong += shown[y * kNewW + x] != (big[y * kStride + x] & 0xffffffu);
    EXPECT_EQ(wrong, 0);

    // Nothing to show is no fault.
    window->Present({nullptr, 0, 0, 0}, 0, 0, 10, 10);
    window->Present({big.data(), kNewW, kNewH, kStride}, 500, 500, 10, 10);
    window->Present({big.data(), kNewW, kNewH, kNewW - 1}, 0, 0, kNewW, kNewH);  // rows overlap: refused
    window->Present({big.data(), -5, kNewH, kStride}, 0, 0, kNewW, kNewH);
    // None of the four calls above may have drawn anything: an empty buffer, a region wholly
    // outside, a stride of 259 for a width of 260, and a negative width. The dispatch below shows
    // that the connection came through as well.
    EXPECT_EQ(host->ReadRgb(handle, 0, 0, kNewW, kNewH), shown);
    EXPECT_TRUE(window->DispatchEvents());
}

INSTANTIATE_TEST_SUITE_P(Paths, X11PresentTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SharedMemory" : "PutImage"; });

TEST_F(X11WindowTest, PointerButtonsArriveWithCoordinatesAndModifiers) {
    Open();
    struct Case {
        unsigned button;
        std::vector<KeySym> modifiers;
        bool left, middle, right, shift, ctrl, alt;
    };
    const Case cases[] = {
        {1, {}, true, false, false, false, false, false},
        {3, {XK_Shift_L}, false, false, true, true, false, false},
        {2, {XK_Control_L}, false, true, false, false, true, false},
        {1, {XK_Alt_L, XK_Shift_L}, true, false, false, true, false, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        rec.events.clear();
        // The places are (20, 15), (50, 35), (80, 55) and (110, 75): different for each case, so
        // that old coordinates cannot match, and too far apart for a double click.
        const int x = 20 + 30 * i, y = 15 + 20 * i;
        PointerTo(x, y);
        for (KeySym m : c.modifiers) host->KeyState(m, true);
        host->Button(c.button, true);
        PointerTo(x + 7, y + 3);
        host->Button(c.button, false);
        // The modifiers go up after the button, so the release still carries them and both events
        // can be checked alike.
        for (KeySym m : c.modifiers) host->KeyState(m, false);
        // Waiting for the release is enough, since events arrive in order and the press and the
        // motion were sent before it.
        ASSERT_TRUE(Await(Kind::Up));

        const Recorded* down = rec.Last(Kind::Down);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->pointer.x, x);
        EXPECT_EQ(down->pointer.y, y);
        EXPECT_EQ(down->pointer.clicks, 1);
        const Recorded* up = rec.Last(Kind::Up);
        // The state in an X press event is from just before the press and lacks the new button, so
        // the window has to add it.
        EXPECT_EQ(down->pointer.left, c.left);  // a press names its button
        EXPECT_EQ(down->pointer.middle, c.middle);
        EXPECT_EQ(down->pointer.right, c.right);
        EXPECT_FALSE(up->pointer.left || up->pointer.middle || up->pointer.right);  // nothing held after
        for (const Recorded* r : {down, up}) {
            EXPECT_EQ(r->pointer.shift, c.shift);
            EXPECT_EQ(r->pointer.ctrl, c.ctrl);
            EXPECT_EQ(r->pointer.alt, c.alt);
        }
        const Recorded* move = rec.Last(Kind::Move);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->pointer.x, x + 7);
        EXPECT_EQ(move->pointer.y, y + 3);
        EXPECT_EQ(move->pointer.left, c.left);  // motion reports the buttons held
        EXPECT_EQ(move->pointer.right, c.right);
        EXPECT_EQ(rec.Last(Kind::Up)->pointer.x, x + 7);
        ++i;
    }
}

// The state in an X release event still contains the button that is going up, so the window has to
// take it out. With left and right held, letting go of right must report left alone, and letting
// go of left then reports none.
TEST_F(X11WindowTest, ReleaseReportsTheButtonsStillHeld) {
    Open();
    PointerTo(40, 40);
    host->Button(1, true);
    host->Button(3, true);
    host->Button(3, false);
    ASSERT_TRUE(Await(Kind::Up));
    EXPECT_TRUE(rec.Last(Kind::Up)->pointer.left);
    EXPECT_FALSE(rec.Last(Kind::Up)->pointer.right);
    host->Button(1, false);
    ASSERT_TRUE(Await(Kind::Up, 2));
    EXPECT_FALSE(rec.Last(Kind::Up)->pointer.left);
}

TEST_F(X11WindowTest, DoubleClickByTimeAndDistance) {
    Open();
    PointerTo(50, 50);
    host->Click(1, 0);
    host->Click(1, 0);  // soon after, same place
    host->Click(1, 0);  // a third starts over
    PointerTo(53, 46);
    host->Click(1, 0);  // near enough
    PointerTo(63, 46);
    host->Click(1, 0);    // too far
    host->Click(1, 600);  // too late
    host->Click(3, 0);    // another button between two left presses
    host->Click(1, 0);
    ASSERT_TRUE(Await(Kind::Down, 8));
    std::vector<int> clicks;
    for (const Recorded& r : rec.Of(Kind::Down)) clicks.push_back(r.pointer.clicks);
    // The first two make a pair and the third starts over with 1. The fourth is 3 pixels right and
    // 4 up, within the limit, so it gives 2. The fifth follows a finished pair and lies 10 pixels
    // away: 1. The sixth comes 600 ms later, past the limit of 400: 1. The right press starts its
    // own count, and the left press after it cannot pair with the one before.
    EXPECT_EQ(clicks, (std::vector<int>{1, 2, 1, 2, 1, 1, 1, 1}));
}

// The editor captures the pointer at each press and lets it go at each release; a click that did so
// still counts towards a double click.
TEST_F(X11WindowTest, DoubleClickWithCaptureAtEachPress) {
    Open();
    PointerTo(50, 50);
    for (int press = 1; press <= 2; ++press) {
        host->Button(1, true);
        // The press must have been seen before the capture starts, as in the editor. Events pile
        // up in rec, so the second round waits for a total of 2.
        ASSERT_TRUE(Await(Kind::Down, press));
        // Taking and dropping a grab makes the server send crossing events of its own. If these
        // reset the click count, the result would be 1, 1.
        window->CapturePointer(true);
        host->Button(1, false);
        ASSERT_TRUE(Await(Kind::Up, press));
        window->CapturePointer(false);
    }
    std::vector<int> clicks;
    for (const Recorded& r : rec.Of(Kind::Down)) clicks.push_back(r.pointer.clicks);
    EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
}

TEST_F(X11WindowTest, WheelStepsWithModifiers) {
    Open();
    PointerTo(60, 70);
    // X has no wheel events in its core protocol and sends wheel steps as clicks: 4 is up, 5 is
    // down, 6 and 7 are sideways. Button 4 must become +1 and button 5 must become -1.
    host->Click(4);
    host->Click(6);  // horizontal steps are not reported
    host->Click(7);
    host->KeyState(XK_Control_L, true);
    host->Click(5);
    host->KeyState(XK_Control_L, false);
    ASSERT_TRUE(Await(Kind::Wheel, 2));
    // Takes in what is still queued, such as the release of button 5, so that the zero count of
    // presses and releases below is a real result.
    PumpPending(*window);
    const auto wheel = rec.Of(Kind::Wheel);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0].pointer.wheel, 1.f);
    EXPECT_FALSE(wheel[0].pointer.ctrl);
    EXPECT_EQ(wheel[1].pointer.wheel, -1.f);
    EXPECT_TRUE(wheel[1].pointer.ctrl);
    EXPECT_EQ(wheel[1].pointer.x, 60);
    EXPECT_EQ(wheel[1].pointer.y, 70);
    EXPECT_EQ(rec.Count(Kind::Down) + rec.Count(Kind::Up), 0u);
}

TEST_F(X11WindowTest, LeavingTheWindowIsReportedOutsideDrags) {
    Open();
    PointerTo(10, 10);
    // x = 220 is past the editor's 200 but within the host window's 400, so the pointer crosses
    // from the child into its parent.
    PointerTo(kWidth + 20, 10);  // still over the host window
    EXPECT_TRUE(Await(Kind::Leave));
}

TEST_F(X11WindowTest, DragWithCaptureContinuesOutsideTheWindow) {
    Open();
    auto queries = MakeWindowQueries(*window);
    PointerTo(50, 50);
    host->Button(1, true);
    ASSERT_TRUE(Await(Kind::Down));
    window->CapturePointer(true);
    EXPECT_EQ(queries->CaptureWindow(), window->Handle());

    host->MovePointer(5, 5);  // outside the editor and the host window
    // Screen position (5, 5) less the host window's origin (40, 30) is (-35, -25) in window
    // coordinates. Negative positions have to come through unclamped.
    ASSERT_TRUE(PumpUntil(*window, [&] {
        const Recorded* m = rec.Last(Kind::Move);
        return m && m->pointer.x == 5 - kParentX;
    }));
    const Recorded* move = rec.Last(Kind::Move);
    EXPECT_EQ(move->pointer.y, 5 - kParentY);
    EXPECT_TRUE(move->pointer.left);
    EXPECT_TRUE(queries->LeftButtonDown());

    host->Button(1, false);
    ASSERT_TRUE(Await(Kind::Up));
    EXPECT_EQ(rec.Last(Kind::Up)->pointer.x, 5 - kParentX);
    // Still captured until released: the grab is the editor's to end.
    EXPECT_EQ(queries->CaptureWindow(), window->Handle());
    EXPECT_EQ(rec.Count(Kind::Leave), 0u);
    window->CapturePointer(false);
    EXPECT_EQ(queries->CaptureWindow(), 0u);
    EXPECT_FALSE(queries->LeftButtonDown());
    EXPECT_TRUE(Await(Kind::Leave));  // the drag ended outside
    // The leave was held back during the drag and at the release, and comes once when the capture
    // ends. FocusLost stays at zero because the editor ended the grab itself.
    EXPECT_EQ(rec.Count(Kind::Leave), 1u);
    EXPECT_EQ(rec.Count(Kind::FocusLost), 0u);
}

TEST_F(X11WindowTest, GrabEndedByTheServerIsReportedLost) {
    Open();
    auto queries = MakeWindowQueries(*window);
    PointerTo(50, 50);
    host->Button(1, true);
    ASSERT_TRUE(Await(Kind::Down));
    window->CapturePointer(true);
    // An X pointer grab ends when its window is no longer viewable. Unmapping the parent does that
    // to the editor too, although the editor itself stays mapped.
    XUnmapWindow(host->GetDisplay(), parent);  // the host hides its window in the middle of the drag
    XSync(host->GetDisplay(), False);
    // No keyboard focus was taken here: a lost grab is reported through the same callback as a
    // lost focus.
    EXPECT_TRUE(Await(Kind::FocusLost));
    EXPECT_EQ(queries->CaptureWindow(), 0u);
}

TEST_F(X11WindowTest, HidingEndsTheDrag) {
    Open();
    auto queries = MakeWindowQueries(*window);
    PointerTo(50, 50);
    host->Button(1, true);
    ASSERT_TRUE(Await(Kind::Down));
    // The button stays down, so hiding alone must end the capture, and at once, as nothing is
    // pumped before the check. TearDown lets the button go.
    window->Show(false);
    EXPECT_EQ(queries->CaptureWindow(), 0u);
}

TEST_F(X11WindowTest, MotionBurstsCollapseWithoutReordering) {
    Open();
    PointerTo(10, 10);
    // This first move has to be in before the list is cleared, or it could turn up ahead of the
    // press.
    ASSERT_TRUE(Await(Kind::Move));
    rec.events.clear();
    host->Button(1, true);
    // 20 motions between press and release, and 2 more after it. Merging may drop positions in
    // between, but must not join motions across a button event.
    for (int x = 11; x <= 30; ++x) PointerTo(x, 10);
    host->Button(1, false);
    PointerTo(40, 12);
    PointerTo(41, 12);
    ASSERT_TRUE(PumpUntil(*window, [&] {
        const Recorded* m = rec.Last(Kind::Move);
        return m && m->pointer.x == 41;
    }));
    // Runs of one kind are squeezed into one entry, since how many moves survive a merge depends
    // on timing.
    std::vector<Kind> kinds;
    for (const Recorded& r : rec.events)
        if (kinds.empty() || kinds.back() != r.kind) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Down, Kind::Move, Kind::Up, Kind::Move}));
    // 22 moves were sent, so fewer than that shows that at least one was merged.
    EXPECT_LT(rec.Count(Kind::Move), 22u);
    EXPECT_EQ(rec.Last(Kind::Up)->pointer.x, 30);
}

TEST_F(X11WindowTest, ImplicitGrabBetweenPressAndRelease) {
    Open();
    auto queries = MakeWindowQueries(*window);
    PointerTo(50, 50);
    host->Button(1, true);
    ASSERT_TRUE(Await(Kind::Down));
    // CapturePointer is not called in this test. X itself grabs the pointer for the window that
    // got the press until the buttons are up, and CaptureWindow has to report that grab too.
    EXPECT_EQ(queries->CaptureWindow(), window->Handle());
    PointerTo(kWidth + 30, 50);  // over the host window: the press keeps the motion ours
    ASSERT_TRUE(PumpUntil(*window, [&] {
        const Recorded* m = rec.Last(Kind::Move);
        return m && m->pointer.x == kWidth + 30;
    }));
    EXPECT_EQ(rec.Count(Kind::Leave), 0u);  // no leave in the middle of a drag
    host->Button(1, false);
    ASSERT_TRUE(Await(Kind::Up));
    EXPECT_EQ(queries->CaptureWindow(), 0u);
    EXPECT_TRUE(Await(Kind::Leave));  // released outside
}

TEST_F(X11WindowTest, KeysReachTheWindowOnlyWhileItHoldsTheFocus) {
    Open();
    auto queries = MakeWindowQueries(*window);
    PointerTo(50, 50);

    // Without the focus, keys typed over the editor go on to the host's window.
    host->Type(XK_x);
    XEvent hostKey;
    // The parent selected key presses in SetUp, so an event arriving here shows that the editor
    // did not keep it.
    EXPECT_TRUE(host->WaitEvent(parent, KeyPress, hostKey));
    PumpPending(*window);
    EXPECT_EQ(rec.Count(Kind::Key), 0u);

    window->TakeKeyboardFocus(true);
    EXPECT_EQ(queries->FocusWindow(), window->Handle());
    struct Typed {
        KeySym keysym;
        std::vector<KeySym> modifiers;
        int vk;
        const char* text;
        bool shift, ctrl;
    };
    // Keys with a code carry no text and keys with text have kVkNone. Tab and F5 have neither but
    // are still reported. Control+A gives a plain "a" with C set, not the control character, and
    // both Enter keys give kVkReturn.
    const Typed typed[] = {
        {XK_a, {}, iplug::igraphics::kVkNone, "a", false, false},
        {XK_b, {XK_Shift_L}, iplug::igraphics::kVkNone, "B", true, false},
        {XK_1, {}, iplug::igraphics::kVkNone, "1", false, false},
        {XK_period, {}, iplug::igraphics::kVkNone, ".", false, false},
        {XK_minus, {}, iplug::igraphics::kVkNone, "-", false, false},
        {XK_KP_Add, {}, iplug::igraphics::kVkNone, "+", false, false},
        {XK_a, {XK_Control_L}, iplug::igraphics::kVkNone, "a", false, true},
        {XK_BackSpace, {}, iplug::igraphics::kVkBack, "", false, false},
        {XK_Delete, {}, iplug::igraphics::kVkDelete, "", false, false},
        {XK_Left, {}, iplug::igraphics::kVkLeft, "", false, false},
        {XK_Right, {}, iplug::igraphics::kVkRight, "", false, false},
        {XK_Home, {}, iplug::igraphics::kVkHome, "", false, false},
        {XK_End, {}, iplug::igraphics::kVkEnd, "", false, false},
        {XK_Return, {}, iplug::igraphics::kVkReturn, "", false, false},
        {XK_KP_Enter, {}, iplug::igraphics::kVkReturn, "", false, false},
        {XK_Tab, {}, iplug::igraphics::kVkNone, "", false, false},
        {XK_Escape, {}, iplug::igraphics::kVkEscape, "", false, false},
        {XK_F5, {}, iplug::igraphics::kVkNone, "", false, false},
    };
    for (const Typed& t : typed) host->Type(t.keysym, t.modifiers);
    ASSERT_TRUE(Await(Kind::Key, std::size(typed)));
    const auto keys = rec.Of(Kind::Key);
    ASSERT_EQ(keys.size(), std::size(typed));  // modifier keys alone are not reported
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].key.vk, typed[i].vk);
        EXPECT_STREQ(keys[i].key.utf8, typed[i].text);
        EXPECT_EQ(keys[i].key.S, typed[i].shift);
        EXPECT_EQ(keys[i].key.C, typed[i].ctrl);
    }

    // Given back: the focus returns to where it was and keys to the host's window.
    window->TakeKeyboardFocus(false);
    EXPECT_NE(queries->FocusWindow(), window->Handle());
    rec.events.clear();
    host->Type(XK_y);
    EXPECT_TRUE(host->WaitEvent(parent, KeyPress, hostKey));
    PumpPending(*window);
    EXPECT_EQ(rec.Count(Kind::Key), 0u);
    // X sends a FocusOut in both cases, so the window has to tell its own giving back from a loss.
    EXPECT_EQ(rec.Count(Kind::FocusLost), 0u);  // given back, not lost
}

TEST_F(X11WindowTest, FocusTakenByTheHostIsReportedLost) {
    Open();
    auto queries = MakeWindowQueries(*window);
    window->TakeKeyboardFocus(true);
    XSetInputFocus(host->GetDisplay(), parent, RevertToParent, CurrentTime);
    XSync(host->GetDisplay(), False);
    EXPECT_TRUE(Await(Kind::FocusLost));
    EXPECT_EQ(queries->FocusWindow(), parent);

    PointerTo(50, 50);
    host->Type(XK_z);
    XEvent hostKey;
    EXPECT_TRUE(host->WaitEvent(parent, KeyPress, hostKey));
    PumpPending(*window);
    EXPECT_EQ(rec.Count(Kind::Key), 0u);
    window->TakeKeyboardFocus(false);  // nothing left to give back
    // The host took the focus in the meantime, so giving back must not move it to whoever had it
    // earlier.
    EXPECT_EQ(queries->FocusWindow(), parent);
}

TEST_F(X11WindowTest, FocusCannotBeTakenWhileHidden) {
    Open();
    auto queries = MakeWindowQueries(*window);
    window->Show(false);
    // X answers a request to focus a window that is not viewable with an error, which by default
    // ends the process. The call must leave the focus alone and the connection working.
    window->TakeKeyboardFocus(true);
    EXPECT_NE(queries->FocusWindow(), window->Handle());
    EXPECT_TRUE(window->DispatchEvents());
}

TEST_F(X11WindowTest, CursorShapesChange) {
    Open();
    // One shape comes back after another, and the last value is a bare number cast to the enum.
    // The test asks only that the connection still works afterwards.
    for (WindowCursor c : {WindowCursor::SIZENWSE, WindowCursor::IBEAM, WindowCursor::ARROW, WindowCursor::IBEAM,
                           static_cast<WindowCursor>(99)})
        window->SetCursor(c);
    EXPECT_TRUE(window->DispatchEvents());
}

TEST_F(X11WindowTest, QueriesAnswerAboutLiveWindows) {
    Open();
    auto queries = MakeWindowQueries(*window);
    const uintptr_t self = window->Handle();

    // The root ancestor is the window directly below the root: the host's window for the editor,
    // and a top-level window itself. Zero means there is no answer.
    EXPECT_EQ(queries->RootAncestor(self), parent);
    EXPECT_EQ(queries->RootAncestor(parent), parent);
    EXPECT_EQ(queries->RootAncestor(0), 0u);
    EXPECT_EQ(queries->RootAncestor(0x7ffffff), 0u);  // no such window: no answer, no fault
    // The ancestor comes first. A window counts as its own descendant, but a parent is not a
    // descendant of its child.
    EXPECT_TRUE(queries->IsSelfOrDescendant(parent, self));
    EXPECT_TRUE(queries->IsSelfOrDescendant(self, self));
    EXPECT_FALSE(queries->IsSelfOrDescendant(self, parent));
    EXPECT_FALSE(queries->IsSelfOrDescendant(parent, 0x7ffffff));

    // The left button, wherever it is pressed.
    EXPECT_FALSE(queries->LeftButtonDown());
    host->MovePointer(1000, 700);
    // Pressed away from the editor, so no event reaches its window and the answer has to come from
    // the server.
    host->Button(1, true);
    EXPECT_TRUE(queries->LeftButtonDown());
    host->Button(1, false);
    EXPECT_FALSE(queries->LeftButtonDown());

    // The editor counts as focused while its top-level window has the focus.
    EXPECT_EQ(queries->FocusScope(self), parent);

    // Focus following the pointer (PointerRoot, the server's default) is the top-level under it.
    host->MovePointer(kParentX + 10, kParentY + 10);
    // The pointer is over the editor itself, yet the answer is the top-level window around it.
    // Over the bare root, as below, there is none.
    EXPECT_EQ(queries->FocusWindow(), parent);
    EXPECT_EQ(queries->ForegroundWindow(), parent);
    host->MovePointer(1000, 700);
    EXPECT_EQ(queries->FocusWindow(), 0u);
    EXPECT_EQ(queries->ForegroundWindow(), 0u);

    // Without a window manager the active window is the top-level that holds the focus.
    window->TakeKeyboardFocus(true);
    EXPECT_EQ(queries->FocusWindow(), self);
    EXPECT_EQ(queries->ForegroundWindow(), parent);
    window->TakeKeyboardFocus(false);

    // With one, its _NET_ACTIVE_WINDOW names it.
    const ::Window other = host->MakeTopLevel(500, 400, 50, 50);
    // A child of other, so the property set below names a window that is not top-level itself.
    const ::Window inner = XCreateSimpleWindow(host->GetDisplay(), other, 0, 0, 10, 10, 0, 0, 0);
    const Atom active = XInternAtom(host->GetDisplay(), "_NET_ACTIVE_WINDOW", False);
    // Xlib takes format 32 data as an array of long, even where a long has 64 bits. A ::Window is
    // an unsigned long, so its address can be passed directly.
    XChangeProperty(host->GetDisplay(), host->Root(), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&inner), 1);
    XSync(host->GetDisplay(), False);
    EXPECT_EQ(queries->ForegroundWindow(), other);  // as its child of the root, like RootAncestor
    XDeleteProperty(host->GetDisplay(), host->Root(), active);
    XDestroyWindow(host->GetDisplay(), other);
    XSync(host->GetDisplay(), False);

    // After closing, every answer is "none".
    window.reset();
    EXPECT_EQ(queries->FocusWindow(), 0u);
    EXPECT_EQ(queries->ForegroundWindow(), 0u);
    EXPECT_EQ(queries->CaptureWindow(), 0u);
    // The host's window still exists at the server. The answer is 0 because the window that the
    // queries were made from has gone.
    EXPECT_EQ(queries->RootAncestor(parent), 0u);
    EXPECT_EQ(queries->FocusScope(self), 0u);
    EXPECT_FALSE(queries->LeftButtonDown());
}

// The delta watchdog over the answers of a live X server, in the situations a user can create.
TEST_F(X11WindowTest, WatchdogKeepsDeltaOnlyWhileTheButtonIsHeldInTheEditor) {
    Open();
    auto queries = MakeWindowQueries(*window);
    const uintptr_t self = window->Handle();
    // Asks the server's state anew at each call, so the steps below can change one condition at a
    // time.
    auto held = [&] { return orvane_editor::DeltaMayStayHeld(*queries, self); };

    PointerTo(60, 60);
    EXPECT_FALSE(held()) << "button up";
    host->Button(1, true);
    ASSERT_TRUE(Await(Kind::Down));
    EXPECT_TRUE(held()) << "pressed in the editor";
    window->CapturePointer(true);
    PointerTo(kWidth + 20, 60);  // over the host's window, still captured
    EXPECT_TRUE(held()) << "dragged over the host window";

    const ::Window other = host->MakeTopLevel(600, 500, 50, 50);
    XSetInputFocus(host->GetDisplay(), other, RevertToPointerRoot, CurrentTime);
    XSync(host->GetDisplay(), False);
    // The button is down and the pointer captured; the focus in a foreign window is enough to end
    // it.
    EXPECT_FALSE(held()) << "another window took the focus";
    XSetInputFocus(host->GetDisplay(), parent, RevertToPointerRoot, CurrentTime);
    XSync(host->GetDisplay(), False);
    // True again with nothing else changed, so an earlier refusal is not remembered.
    EXPECT_TRUE(held()) << "focus back with the host window";

    window->CapturePointer(false);
    // Giving up the capture also ends the grab that the press began, so a button that is merely
    // down does not count.
    EXPECT_FALSE(held()) << "capture given up with the button still down";
    host->Button(1, false);
    PumpPending(*window);
    EXPECT_FALSE(held()) << "released";
    XDestroyWindow(host->GetDisplay(), other);
}

TEST_F(X11WindowTest, ScreenScaleFollowsXftDpi) {
    const Atom resources = XInternAtom(host->GetDisplay(), "RESOURCE_MANAGER", False);
    struct Case {
        const char* text;
        float scale;
    };
    // The scale is the dpi value divided by 96: 144 / 96 = 1.5 and 192 / 96 = 2. A value that is
    // no number, or no such entry, gives 1.
    const Case cases[] = {
        {"Xft.dpi:\t144\n", 1.5f},
        {"Xft.antialias:\t1\nXft.dpi:\t192\n", 2.f},
        {"Xft.dpi:\tnonsense\n", 1.f},
        {"Xcursor.size:\t24\n", 1.f},
    };
    for (const Case& c : cases) {
        XChangeProperty(host->GetDisplay(), host->Root(), resources, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(c.text), static_cast<int>(strlen(c.text)));
        XSync(host->GetDisplay(), False);
        // Xlib reads the resource property when a connection is opened, so each case sets it first
        // and then opens a new window.
        Open();
        EXPECT_FLOAT_EQ(window->ScreenScale(), c.scale) << c.text;
        window.reset();
    }
    // The property would outlast this test, and other tests expect a scale of 1.
    XDeleteProperty(host->GetDisplay(), host->Root(), resources);
    XSync(host->GetDisplay(), False);
}

TEST_F(X11WindowTest, SeveralWindowsAtOnceKeepTheirOwnEvents) {
    const ::Window parent2 = host->MakeTopLevel(500, 300, 300, 200);
    RecordingListener rec2;
    Open();
    auto second = OpenIn(parent2, rec2);
    ASSERT_NE(second, nullptr);
    // The second host window starts at x = 500, clear of the first, which ends at 439. The click
    // lands at (20, 25) in the second editor only.
    host->MovePointer(500 + 20, 300 + 25);
    host->Click(1);
    ASSERT_TRUE(PumpUntil(*second, [&] { return rec2.Count(Kind::Up) > 0; }));
    // The first window has its own connection and has to be pumped too before its zero count says
    // anything.
    PumpPending(*window);
    EXPECT_EQ(rec.Count(Kind::Down), 0u);
    EXPECT_EQ(rec2.Last(Kind::Down)->pointer.x, 20);
    EXPECT_EQ(rec2.Last(Kind::Down)->pointer.y, 25);
    second.reset();
    XDestroyWindow(host->GetDisplay(), parent2);
}

TEST_F(X11WindowTest, HostDestroyingItsWindowFirstIsSurvived) {
    Open();
    window->TakeKeyboardFocus(true);
    PointerTo(30, 30);
    host->Button(1, true);
    ASSERT_TRUE(Await(Kind::Down));
    window->CapturePointer(true);
    // Destroying a window destroys its children, so the editor's X window goes while the X11Window
    // object still holds focus and grab.
    XDestroyWindow(host->GetDisplay(), parent);
    XSync(host->GetDisplay(), False);
    parent = host->MakeTopLevel(kParentX, kParentY, 400, 300);  // for TearDown
    std::vector<uint32_t> frame = Pattern(kWidth, kHeight, 3);
    // Requests for the dead window can bring X errors, on which Xlib's default handler ends the
    // process. The connection itself is intact, so dispatching still returns true.
    EXPECT_TRUE(window->DispatchEvents());
    window->Present({frame.data(), kWidth, kHeight, kWidth}, 0, 0, kWidth, kHeight);
    window->SetSize(100, 100);
    window->SetCursor(WindowCursor::IBEAM);
    window->TakeKeyboardFocus(false);
    window->CapturePointer(false);
    EXPECT_TRUE(window->DispatchEvents());
    window.reset();  // the process lives on
}

TEST_F(X11WindowTest, OpeningAndClosingManyTimesLeaksNothing) {
    // One opening first, so that lazily created process-wide state is in the baseline.
    Open();
    window.reset();
    const int descriptors = OpenDescriptors(), segments = SharedMemorySegments();
    const int clients = ServerClients(host->GetDisplay());
    // The host is itself a client, so a working count is at least 1.
    ASSERT_GT(clients, 0) << "the X-Resource extension is missing";

    std::vector<uint32_t> frame = Pattern(kWidth, kHeight, 9);
    for (int i = 0; i < 40; ++i) {
        // Even rounds use shared memory and odd rounds do not, so the cleanup of both paths is
        // covered.
        Open({.allowSharedMemory = i % 2 == 0});
        window->Present({frame.data(), kWidth, kHeight, kWidth}, 0, 0, kWidth, kHeight);
        window->SetSize(kWidth + i, kHeight + i);
        window->SetCursor(i % 3 == 0 ? WindowCursor::IBEAM : WindowCursor::SIZENWSE);
        window->TakeKeyboardFocus(true);
        window->CapturePointer(true);
        // Checks halfway that the counters do move: one more client and, as 20 is even, one more
        // shared segment. Otherwise the equal totals at the end could come from counters that see
        // nothing.
        if (i == 20) {
            EXPECT_EQ(ServerClients(host->GetDisplay()), clients + 1);
            EXPECT_EQ(SharedMemorySegments(), segments + 1);
        }
        window.reset();  // closes while focused and grabbing
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(SharedMemorySegments(), segments);
    EXPECT_EQ(ServerClients(host->GetDisplay()), clients);
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(host->GetDisplay(), &focus, &revert);
    EXPECT_EQ(focus, PointerRoot);  // given back each time
}

TEST(X11WindowConnection, LostServerIsReportedNotFatal) {
    const char* before = getenv("DISPLAY");
    // Copied, because a later setenv may invalidate the pointer from getenv.
    const std::string previous = before ? before : "";
    {
        XvfbServer own;
        ASSERT_FALSE(own.Name().empty()) << own.Error();
        auto host = std::make_unique<X11TestHost>();
        Display* hostDisplay = host->GetDisplay();
        // Xlib ends the process when a connection breaks, unless that is intercepted. This
        // callback does nothing, which is enough to keep the test running.
        WatchConnection(
            hostDisplay, [](void*) {}, nullptr);  // the test's own connection breaks too
        const ::Window parent = host->MakeTopLevel(0, 0, 300, 200);
        RecordingListener rec;
        auto window = X11Window::Open(parent, kWidth, kHeight, rec);
        ASSERT_NE(window, nullptr);
        window->Show(true);
        EXPECT_TRUE(window->DispatchEvents());
        own.Stop();
        EXPECT_FALSE(window->DispatchEvents());
        // Asked twice, as the loss has to be remembered and not just noticed once.
        EXPECT_FALSE(window->DispatchEvents());
        std::vector<uint32_t> frame(kWidth * kHeight);
        // With the server gone, drawing, taking the focus and closing must all simply return.
        window->Present({frame.data(), kWidth, kHeight, kWidth}, 0, 0, kWidth, kHeight);
        window->TakeKeyboardFocus(true);
        window.reset();
        host.reset();
        // Unwatched only after the host has closed, so that the closing is still covered.
        UnwatchConnection(hostDisplay);
    }
    setenv("DISPLAY", previous.c_str(), 1);
}

}  // namespace
