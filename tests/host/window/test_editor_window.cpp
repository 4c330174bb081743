// Orvane's editor as a host opens it: the built plug-in loaded through its entry, its window embedded
// in a top-level window of a private Xvfb server, the plug-in's timers and X descriptor driven by
// this host, and input synthesised through XTest.
#include <gtest/gtest.h>

// Before the X11 headers, whose macros (None, Bool) clash with names of the host kit.
#include "editor/EditorSizePolicy.h"
#include "host_test_support.h"
#include "orvane_rig.h"
#include "plugin/EditorSnapshot.h"

#include "resource_counts.h"
#include "xvfb_test.h"

#include <poll.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace orvane_test;

namespace {

constexpr int kParentX = 10, kParentY = 10;  // the host window's place on the screen
// Room for the editor at its largest scale (2100 x 1365); the child must lie wholly on the screen
// for its pixels to be read back.
constexpr int kParentWidth = 2150, kParentHeight = 1400;
constexpr uint32_t kIdlePeriodMs = 20, kFramePeriodMs = 16;

// Design coordinates of what the tests touch.
struct Point {
    int x, y;
};
constexpr Point kThresholdKnob{224, 516}, kThresholdValue{224, 633};
// The preset selector's name, and the rows of its open list (30 units each from 109).
constexpr Point kPresetName{795, 73};
constexpr Point PresetRow(int row) {
    return {795, 124 + 30 * row};
}
constexpr Point kCleanButton{1054, 73}, kGlueButton{1214, 73}, kActiveButton{186, 843}, kDeltaButton{700, 843};

std::vector<uint32_t> Rgb(std::vector<uint32_t> argb) {
    for (uint32_t& v : argb) v &= 0xffffffu;
    return argb;
}

// How many pixels differ, and the first of them, for a readable failure.
std::string Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    if (a.size() != b.size()) return "sizes differ: " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    size_t n = 0, first = a.size();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            if (!n) first = i;
            ++n;
        }
    if (!n) return "equal";
    char text[160];
    std::snprintf(text, sizeof text, "%zu pixels differ, first at (%d, %d): %06x vs %06x", n,
                  static_cast<int>(first % width), static_cast<int>(first / width), a[first], b[first]);
    return text;
}

// The editor of a second instance drawn offscreen at a scale, after `prepare` set its parameters.
struct Snapshot {
    std::vector<uint32_t> rgb;
    uint32_t width = 0, height = 0;
};
Snapshot RenderOffscreen(double scale, const std::function<void(Rig&)>& prepare = {}) {
    Rig other;
    if (prepare) prepare(other);
    const auto* snap = other.inst.Ext<orvane_editor_snapshot_t>(ORVANE_EXT_EDITOR_SNAPSHOT);
    Snapshot s;
    if (!snap) {
        ADD_FAILURE() << "no snapshot extension";
        return s;
    }
    const clap_plugin_t* p = other.inst.Clap();
    EXPECT_TRUE(snap->open(p, scale));
    snap->idle(p, 0.0);
    snap->render(p, nullptr, 0, &s.width, &s.height);
    s.rgb.resize(static_cast<size_t>(s.width) * s.height);
    EXPECT_TRUE(snap->render(p, s.rgb.data(), static_cast<uint32_t>(s.rgb.size()), &s.width, &s.height));
    snap->close(p);
    s.rgb = Rgb(std::move(s.rgb));
    return s;
}

class EditorWindowTest : public XvfbTest {
public:
    static void SetUpTestSuite() { StartServer("2400x1600x24"); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XvfbTest::SetUp());
        parent = x->MakeTopLevel(kParentX, kParentY, kParentWidth, kParentHeight);
        ParkPointer();
        rig = std::make_unique<Rig>();
    }

    void TearDown() override {
        if (!x) return;  // the server never started: SetUp made nothing
        ReleaseButtons();
        if (rig) {
            Gui()->destroy(P());
            // Nothing the host did here was a fault, and the plug-in met nothing it had to report.
            for (const hostkit::LogEntry& e : rig->host.Logs())
                if (e.severity >= CLAP_LOG_WARNING) ADD_FAILURE() << "plug-in log: " << e.message;
        }
        rig.reset();
        XSetInputFocus(x->GetDisplay(), PointerRoot, RevertToPointerRoot, CurrentTime);
        XDestroyWindow(x->GetDisplay(), parent);
        XvfbTest::TearDown();
    }

    const clap_plugin_t* P() const { return rig->inst.Clap(); }
    const clap_plugin_gui_t* Gui() const { return rig->inst.Gui(); }

    // Away from the editor: no hover highlight, no tooltip.
    void ParkPointer() { x->MovePointer(2390, 1590); }

    void ReleaseButtons() {
        ::Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned mask = 0;
        XQueryPointer(x->GetDisplay(), x->Root(), &root, &child, &rx, &ry, &wx, &wy, &mask);
        for (unsigned b = 1; b <= 3; ++b)
            if (mask & (Button1Mask << (b - 1))) x->Button(b, false);
    }

    // create, set_parent and show, as a host opens an embedded editor.
    bool Open() {
        if (!Gui()->create(P(), CLAP_WINDOW_API_X11, false)) return false;
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        if (!Gui()->set_parent(P(), &window)) return false;
        return Gui()->show(P());
    }

    // The editor's window: the host window's only child.
    ::Window Child() {
        ::Window root = 0, up = 0, *children = nullptr;
        unsigned n = 0;
        XQueryTree(x->GetDisplay(), parent, &root, &up, &children, &n);
        const ::Window child = n == 1 ? children[0] : 0;
        if (children) XFree(children);
        return child;
    }

    // The id of the live timer of a period, from what the host recorded; CLAP_INVALID_ID if none.
    clap_id Timer(uint32_t period) {
        clap_id id = CLAP_INVALID_ID;
        for (const hostkit::HostCall& c : rig->host.Calls()) {
            if (c.name == "timer.register" && c.a == period) id = c.b;
            if (c.name == "timer.unregister" && c.a == id) id = CLAP_INVALID_ID;
        }
        return id;
    }
    int WatchedFd() {
        int fd = -1;
        for (const hostkit::HostCall& c : rig->host.Calls()) {
            if (c.name == "posix_fd.register") fd = static_cast<int>(c.a);
            if (c.name == "posix_fd.unregister" && static_cast<int>(c.a) == fd) fd = -1;
        }
        return fd;
    }

    // One turn of the host's main loop: the descriptor if readable, then the frame and idle timers
    // (or the main-thread callback a host without timers was asked for).
    void Tick() {
        const int fd = WatchedFd();
        const auto* fdSupport = rig->inst.Ext<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
        if (fd >= 0) {
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, 0) > 0) fdSupport->on_fd(P(), fd, CLAP_POSIX_FD_READ);
        }
        const auto* timers = rig->inst.Ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        for (uint32_t period : {kFramePeriodMs, kIdlePeriodMs})
            if (const clap_id id = Timer(period); id != CLAP_INVALID_ID) timers->on_timer(P(), id);
        rig->inst.RunMainThreadCallbacks();
    }

    // Runs the host's loop until done() holds (true) or a few seconds pass (false).
    bool TickUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            Tick();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            const int fd = WatchedFd();
            pollfd pfd{fd, POLLIN, 0};
            poll(&pfd, fd >= 0 ? 1 : 0, static_cast<int>(kFramePeriodMs));
        }
    }
    // A few turns, for input whose effect is that nothing changes.
    void TickSome() {
        for (int i = 0; i < 4; ++i) {
            XSync(x->GetDisplay(), False);
            Tick();
        }
    }

    std::vector<uint32_t> Pixels(::Window w, int left = 0, int top = 0, int width = -1, int height = -1) {
        // Reading an unviewable window is an X error, which Xlib's default handler makes fatal.
        const XWindowAttributes a = x->Attributes(w);
        if (a.map_state != IsViewable) return {};
        return x->ReadRgb(w, left, top, width < 0 ? a.width : width, height < 0 ? a.height : height);
    }

    // Waits until the editor window shows exactly the snapshot; the message tells the difference.
    ::testing::AssertionResult Shows(const Snapshot& expected) {
        const ::Window w = Child();
        if (!w) return ::testing::AssertionFailure() << "no editor window";
        std::vector<uint32_t> seen;
        const bool same = TickUntil([&] {
            const XWindowAttributes a = x->Attributes(w);
            if (a.width != static_cast<int>(expected.width) || a.height != static_cast<int>(expected.height))
                return false;
            seen = Pixels(w);
            return seen == expected.rgb;
        });
        if (same) return ::testing::AssertionSuccess();
        const XWindowAttributes a = x->Attributes(w);
        return ::testing::AssertionFailure()
               << "window " << a.width << "x" << a.height << ", offscreen " << expected.width << "x" << expected.height
               << ": " << Difference(seen, expected.rgb, a.width);
    }

    // Design coordinates of the editor at scale 1 to the screen.
    void PointerTo(Point at) { x->MovePointer(kParentX + at.x, kParentY + at.y); }

    double Value(clap_id id) { return rig->Value(id); }

    // The host's records stay whole (the timers are found in them): a mark and the calls after it.
    size_t Mark() const { return rig->host.Calls().size(); }
    std::vector<hostkit::HostCall> CallsSince(size_t mark, std::string_view name) const {
        const std::vector<hostkit::HostCall> all = rig->host.Calls();
        std::vector<hostkit::HostCall> out;
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].name == name) out.push_back(all[i]);
        return out;
    }

    // What the plug-in hands the host at a parameter flush (it is not processing).
    struct Output {
        uint16_t type;
        clap_id param;
        double value;
    };
    std::vector<Output> FlushOutput() {
        hostkit::InputEvents none;
        hostkit::OutputEvents out;
        rig->inst.Flush(none, &out);
        std::vector<Output> events;
        for (uint32_t i = 0; i < out.size(); ++i) {
            const clap_event_header_t* h = out.Get(i);
            if (h->type == CLAP_EVENT_PARAM_VALUE) {
                const auto* v = reinterpret_cast<const clap_event_param_value_t*>(h);
                events.push_back({h->type, v->param_id, v->value});
            } else if (h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == CLAP_EVENT_PARAM_GESTURE_END) {
                events.push_back({h->type, reinterpret_cast<const clap_event_param_gesture_t*>(h)->param_id, 0.0});
            }
        }
        return events;
    }

    // One complete gesture on a parameter: begin, values, end; returns the last value.
    static double ExpectOneGesture(const std::vector<Output>& events, clap_id param) {
        EXPECT_GE(events.size(), 3u);
        if (events.size() < 3) return -1.0;
        EXPECT_EQ(events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ(events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
        double last = -1.0;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].param, param) << i;
            if (i > 0 && i + 1 < events.size()) {
                EXPECT_EQ(events[i].type, CLAP_EVENT_PARAM_VALUE) << i;
                last = events[i].value;
            }
        }
        return last;
    }

    ::Window parent = 0;
    std::unique_ptr<Rig> rig;
};

// ---------------------------------------------------------------------------------------------

TEST_F(EditorWindowTest, OpensAsAChildShowingWhatTheOffscreenEditorDraws) {
    // A value away from the default, in both instances, so that the picture shows parameter state.
    const auto prepare = [](Rig& r) {
        r.Set(kThreshold, HostValue(kThreshold, -27));
        r.Set(kMode, 1);
    };
    prepare(*rig);
    ASSERT_TRUE(Open());
    const ::Window w = Child();
    ASSERT_NE(w, 0u);
    const XWindowAttributes a = x->Attributes(w);
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(a.width, 1400);
    EXPECT_EQ(a.height, 910);
    EXPECT_EQ(a.map_state, IsViewable);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(Gui()->get_size(P(), &width, &height));
    EXPECT_EQ(width, 1400u);
    EXPECT_EQ(height, 910u);
    EXPECT_NE(Timer(kFramePeriodMs), CLAP_INVALID_ID) << "a frame timer while the editor is open";
    EXPECT_GE(WatchedFd(), 0) << "the X connection is watched";

    // No audio has run: an empty history and the needle at rest in both, so every pixel agrees.
    EXPECT_TRUE(Shows(RenderOffscreen(1.0, prepare)));
}

TEST_F(EditorWindowTest, HostResizesTheWindowToSizesOfThePolicy) {
    ASSERT_TRUE(Open());
    struct Case {
        uint32_t proposedW, proposedH;
        double scale;
    };
    // The smallest and largest scale, one between, and back to the design size.
    const Case cases[] = {{910, 592, 0.65}, {2200, 1500, 1.5}, {1000, 650, 1000.0 / 1400.0}, {1400, 910, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.proposedW) + "x" + std::to_string(c.proposedH));
        uint32_t w = c.proposedW, h = c.proposedH;
        ASSERT_TRUE(Gui()->adjust_size(P(), &w, &h));
        ASSERT_TRUE(Gui()->set_size(P(), w, h));
        const Snapshot expected = RenderOffscreen(c.scale);
        uint32_t reportedW = 0, reportedH = 0;
        ASSERT_TRUE(Gui()->get_size(P(), &reportedW, &reportedH));
        // The window, get_size and adjust_size agree on the policy's size.
        EXPECT_EQ(expected.width, w);
        EXPECT_EQ(expected.height, h);
        EXPECT_EQ(reportedW, w);
        EXPECT_EQ(reportedH, h);
        EXPECT_TRUE(Shows(expected));
    }
}

TEST_F(EditorWindowTest, GripDragAsksForALargerSizeAndDoubleClickRestoresTheDesignSize) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    size_t mark = Mark();

    const Point grip{1392, 902};
    PointerTo(grip);
    x->Button(1, true);
    for (int step = 1; step <= 10; ++step) PointerTo({grip.x + 20 * step, grip.y + 13 * step});
    x->Button(1, false);
    ASSERT_TRUE(TickUntil(
        [&] { return !CallsSince(mark, "gui.request_resize").empty() && x->Attributes(Child()).width > 1400; }));
    TickSome();
    const hostkit::HostCall request = CallsSince(mark, "gui.request_resize").back();
    EXPECT_GT(request.a, 1400u);
    EXPECT_GT(request.b, 910u);
    EXPECT_NEAR(static_cast<double>(request.a) / request.b, 1400.0 / 910.0, 2.0 / 910.0) << "aspect kept";
    uint32_t reportedW = 0, reportedH = 0;
    ASSERT_TRUE(Gui()->get_size(P(), &reportedW, &reportedH));
    EXPECT_EQ(reportedW, request.a);
    EXPECT_EQ(reportedH, request.b);
    // The window has the size the host accepted, which adjust_size leaves as it is.
    const XWindowAttributes a = x->Attributes(Child());
    EXPECT_EQ(a.width, static_cast<int>(request.a));
    EXPECT_EQ(a.height, static_cast<int>(request.b));
    uint32_t adjustedW = request.a, adjustedH = request.b;
    ASSERT_TRUE(Gui()->adjust_size(P(), &adjustedW, &adjustedH));
    EXPECT_EQ(adjustedW, request.a);
    EXPECT_EQ(adjustedH, request.b);

    // A double click on the grip, now in the larger window's corner.
    mark = Mark();
    x->MovePointer(kParentX + a.width - 6, kParentY + a.height - 6);
    x->Click(1);
    x->Click(1, 50);
    ASSERT_TRUE(TickUntil([&] {
        const auto calls = CallsSince(mark, "gui.request_resize");
        return !calls.empty() && calls.back().a == 1400u && calls.back().b == 910u;
    }));
    ParkPointer();
    EXPECT_TRUE(Shows(RenderOffscreen(1.0)));
}

// Some hosts (Qtractor) adjust and set the size from inside request_resize, while the grip's drag is
// still being handled; the editor ends at the size the host set and draws it as the offscreen
// editor does at that scale.
TEST_F(EditorWindowTest, GripDragWithAHostThatResizesFromInsideTheRequest) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    uint32_t setW = 0, setH = 0;
    int nested = 0;
    rig->host.SetCallObserver([&](const hostkit::HostCall& c) {
        if (c.name != "gui.request_resize") return;
        uint32_t w = c.a, h = c.b;
        EXPECT_TRUE(Gui()->adjust_size(P(), &w, &h));
        EXPECT_TRUE(Gui()->set_size(P(), w, h));
        setW = w, setH = h;
        ++nested;
    });
    const Point grip{1392, 902};
    PointerTo(grip);
    x->Button(1, true);
    for (int step = 1; step <= 10; ++step) PointerTo({grip.x + 20 * step, grip.y + 13 * step});
    x->Button(1, false);
    ParkPointer();
    ASSERT_TRUE(TickUntil([&] { return nested > 0 && x->Attributes(Child()).width > 1400; }));
    TickSome();
    rig->host.SetCallObserver({});
    EXPECT_GT(setW, 1400u);
    EXPECT_TRUE(Shows(RenderOffscreen(editor_size::kPolicy.ScaleForWidth(setW, 1.f))));
    const XWindowAttributes a = x->Attributes(Child());
    EXPECT_EQ(a.width, static_cast<int>(setW));
    EXPECT_EQ(a.height, static_cast<int>(setH));
}

TEST_F(EditorWindowTest, KnobDragReachesTheHostAsOneGesture) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    const size_t mark = Mark();
    const double before = Value(kThreshold);

    PointerTo(kThresholdKnob);
    x->Button(1, true);
    for (int step = 1; step <= 6; ++step) {
        PointerTo({kThresholdKnob.x, kThresholdKnob.y - 10 * step});
        Tick();
    }
    x->Button(1, false);
    ParkPointer();
    ASSERT_TRUE(
        TickUntil([&] { return !CallsSince(mark, "params.request_flush").empty() && Value(kThreshold) > before; }));
    for (const hostkit::HostCall& c : CallsSince(mark, "params.request_flush")) EXPECT_TRUE(c.on_main_thread);
    TickSome();  // the release, if it was handled after the value changed

    const double last = ExpectOneGesture(FlushOutput(), kThreshold);
    EXPECT_DOUBLE_EQ(last, Value(kThreshold));
    EXPECT_TRUE(FlushOutput().empty()) << "everything was handed over once";

    // A double click on the knob resets it.
    PointerTo(kThresholdKnob);
    x->Click(1);
    x->Click(1, 50);
    ParkPointer();
    ASSERT_TRUE(TickUntil([&] { return Value(kThreshold) == before; }));
    TickSome();
    EXPECT_DOUBLE_EQ(ExpectOneGesture(FlushOutput(), kThreshold), before);
    EXPECT_TRUE(Shows(RenderOffscreen(1.0)));
}

TEST_F(EditorWindowTest, ValueTypedIntoAKnobsEntrySetsItAndEscapeCancels) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    const double before = Value(kThreshold);
    const auto typeInto = [&](const std::vector<KeySym>& keys) {
        // Apart in time from the click before, so that it is no double click.
        PointerTo(kThresholdValue);
        x->Click(1, 500);
        ParkPointer();
        // Keys reach the editor once it took the keyboard focus for the entry.
        ASSERT_TRUE(TickUntil([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(x->GetDisplay(), &focus, &revert);
            return focus == Child();
        }));
        for (int i = 0; i < 12; ++i) x->Type(XK_BackSpace);
        for (KeySym k : keys) x->Type(k);
        // The focus goes back to the host's side once the entry is over.
        ASSERT_TRUE(TickUntil([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(x->GetDisplay(), &focus, &revert);
            return focus != Child();
        }));
    };

    typeInto({XK_minus, XK_6, XK_Escape});
    TickSome();
    EXPECT_EQ(Value(kThreshold), before);
    EXPECT_TRUE(FlushOutput().empty());

    typeInto({XK_minus, XK_2, XK_4, XK_Return});
    ASSERT_TRUE(TickUntil([&] { return Value(kThreshold) != before; }));
    EXPECT_NEAR(Value(kThreshold), HostValue(kThreshold, -24), 1e-12);
    const double last = ExpectOneGesture(FlushOutput(), kThreshold);
    EXPECT_NEAR(last, HostValue(kThreshold, -24), 1e-12);
    EXPECT_TRUE(Shows(RenderOffscreen(1.0, [](Rig& r) { r.Set(kThreshold, HostValue(kThreshold, -24)); })));
}

// A preset chosen in the editor's list moves each parameter it changes as one edit the host hears
// of; an edit from the host marks it modified; Save As writes the user's preset under a typed name
// and refuses one that would leave the folder.
TEST_F(EditorWindowTest, PresetsChosenAndSavedInTheSelector) {
    orvane_test::TempDir data;
    orvane_test::UserDataFolder userData(data.Path());
    const std::filesystem::path folder = std::filesystem::path(data.Path()) / "Orvane" / "Presets";
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    FlushOutput();
    const auto click = [&](Point at) {
        PointerTo(at);
        x->Click(1, 600);
        TickSome();
    };
    const auto loadFactory = [](Rig& r, const char* name) {
        const auto* load = r.inst.Ext<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
        ASSERT_NE(load, nullptr);
        EXPECT_TRUE(load->from_location(r.inst.Clap(), CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, name));
    };
    std::vector<double> before;
    for (clap_id i = 0; i < kNumParams; ++i) before.push_back(Value(i));

    // "Drum Bus Squash", the second factory preset.
    const double squash[kNumParams] = {-28, 6.0, 3, 80, 3, 60, 100, 45, 2.0, 0, 1, 0};
    click(kPresetName);
    click(PresetRow(1));
    ParkPointer();
    ASSERT_TRUE(TickUntil([&] { return Value(kRatio) == HostValue(kRatio, 6.0); }));
    TickSome();
    const std::vector<Output> events = FlushOutput();
    size_t e = 0;
    for (clap_id i = 0; i < kNumParams; ++i) {
        EXPECT_NEAR(Value(i), HostValue(i, squash[i]), 1e-12) << kParams[i].name;
        if (Value(i) == before[i]) continue;
        // Begin, value, end for each parameter the preset moves, in order.
        ASSERT_LE(e + 3, events.size()) << kParams[i].name;
        EXPECT_EQ(events[e].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ(events[e + 1].type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_NEAR(events[e + 1].value, Value(i), 1e-12);
        EXPECT_EQ(events[e + 2].type, CLAP_EVENT_PARAM_GESTURE_END);
        for (size_t k = e; k < e + 3; ++k) EXPECT_EQ(events[k].param, i) << kParams[i].name;
        e += 3;
    }
    EXPECT_EQ(e, events.size());
    const Snapshot loaded = RenderOffscreen(1.0, [&](Rig& r) { loadFactory(r, "Drum Bus Squash"); });
    EXPECT_TRUE(Shows(loaded));
    // The name shows: the same settings set one by one draw differently.
    EXPECT_NE(loaded.rgb, RenderOffscreen(1.0, [&](Rig& r) {
                              for (clap_id i = 0; i < kNumParams; ++i) r.Set(i, HostValue(i, squash[i]));
                          }).rgb);

    // An edit from the host marks the preset modified.
    rig->Set(kMix, HostValue(kMix, 60));
    const auto edited = [&](Rig& r) {
        loadFactory(r, "Drum Bus Squash");
        r.Set(kMix, HostValue(kMix, 60));
    };
    EXPECT_TRUE(Shows(RenderOffscreen(1.0, edited)));
    // The mark is drawn: a user preset of the same name and the edited settings, loaded, looks otherwise.
    {
        std::string text;
        for (clap_id i = 0; i < kNumParams; ++i)
            text += std::string(kParams[i].name) + " = " +
                    *rig->inst.Text(i, HostValue(i, i == kMix ? 60.0 : squash[i])) + "\n";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Drum Bus Squash.orvanepreset", std::ios::binary) << text;
        const auto user = [&](Rig& r) {
            const auto* load = r.inst.Ext<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
            const std::string file = (folder / "Drum Bus Squash.orvanepreset").string();
            EXPECT_TRUE(load->from_location(r.inst.Clap(), CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr));
        };
        EXPECT_NE(RenderOffscreen(1.0, edited).rgb, RenderOffscreen(1.0, user).rgb) << "no modified mark";
        std::filesystem::remove(folder / "Drum Bus Squash.orvanepreset");
    }

    // Save As with a name that would leave the folder writes nothing; a plain name is saved.
    const auto saveAs = [&](const std::vector<KeySym>& keys) {
        click(kPresetName);
        click(PresetRow(10));  // "Save As..." after the ten factory presets
        ParkPointer();
        ASSERT_TRUE(TickUntil([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(x->GetDisplay(), &focus, &revert);
            return focus == Child();
        }));
        for (int i = 0; i < 40; ++i) x->Type(XK_BackSpace);
        for (KeySym k : keys) x->Type(k);
        x->Type(XK_Return);
        TickSome();
    };
    saveAs({XK_period, XK_period, XK_slash, XK_x});
    EXPECT_FALSE(std::filesystem::exists(folder / "x.orvanepreset"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data.Path()) / "Orvane" / "x.orvanepreset"));
    saveAs({XK_m, XK_i, XK_n, XK_e});
    ASSERT_TRUE(TickUntil([&] { return std::filesystem::exists(folder / "mine.orvanepreset"); }));
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(data.Path()))
        if (f.is_regular_file()) files.push_back(f.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"mine.orvanepreset"});
    EXPECT_TRUE(FlushOutput().empty()) << "saving moves no parameter";
    ParkPointer();
}

TEST_F(EditorWindowTest, ButtonClicksToggleActiveAndChooseTheMode) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    struct Case {
        const char* name;
        Point at;
        clap_id param;
        double after;
    };
    const Case cases[] = {
        {"ACTIVE off", kActiveButton, kActive, 0}, {"GLUE", kGlueButton, kMode, 1},
        {"GLUE again", kGlueButton, kMode, 1},     {"CLEAN", kCleanButton, kMode, 0},
        {"ACTIVE on", kActiveButton, kActive, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Far enough apart in time that no two clicks make a double click.
        PointerTo(c.at);
        x->Click(1, 600);
        EXPECT_TRUE(TickUntil([&] { return Value(c.param) == c.after; }));
        TickSome();
        EXPECT_EQ(Value(c.param), c.after);
        FlushOutput();
    }
    ParkPointer();
    EXPECT_TRUE(Shows(RenderOffscreen(1.0)));
}

class EditorDeltaTest : public EditorWindowTest {
public:
    static constexpr uint32_t kBlock = 256;

    void SetUp() override {
        EditorWindowTest::SetUp();
        // A host that gives the editor's top-level window the focus, as a window manager would.
        XSetInputFocus(x->GetDisplay(), parent, RevertToParent, CurrentTime);
        XSync(x->GetDisplay(), False);
        reference = std::make_unique<Rig>();
        for (Rig* r : {rig.get(), reference.get()}) {
            ASSERT_TRUE(r->inst.Activate(48000, 1, kBlock));
        }
        audio = std::make_unique<hostkit::AudioThread>(rig->host);
        referenceAudio = std::make_unique<hostkit::AudioThread>(reference->host);
        audio->Run([&] { ASSERT_TRUE(rig->inst.StartProcessing()); });
        referenceAudio->Run([&] { ASSERT_TRUE(reference->inst.StartProcessing()); });
        ASSERT_TRUE(Open());
        ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    }

    void TearDown() override {
        if (!x) return;
        ReleaseButtons();
        if (audio) audio->Run([&] { rig->inst.StopProcessing(); });
        if (referenceAudio) referenceAudio->Run([&] { reference->inst.StopProcessing(); });
        audio.reset();
        referenceAudio.reset();
        reference.reset();
        EditorWindowTest::TearDown();
    }

    // Blocks of a loud square wave through the editor's instance and through a reference that never
    // auditions; true if, after the 5 ms cross-fade, the editor's output was the delta signal
    // (input minus the reference's compressed output) throughout, false if it matched the reference.
    // Fails the test if it was neither.
    bool Auditioning() {
        hostkit::AudioIO io(2, kBlock, hostkit::ESampleSize::F64), refIo(2, kBlock, hostkit::ESampleSize::F64);
        int delta = 0, normal = 0, neither = 0;
        for (int block = 0; block < 8; ++block) {
            const std::vector<double> in = Square(0.5, 96, kBlock, phase);
            phase += kBlock;
            for (uint32_t ch = 0; ch < 2; ++ch) {
                io.SetInput(ch, in);
                refIo.SetInput(ch, in);
            }
            audio->Run([&] { rig->inst.Process(io, kBlock); });
            referenceAudio->Run([&] { reference->inst.Process(refIo, kBlock); });
            if (block < 2) continue;  // the cross-fade
            const std::vector<double> out = io.Output(0, kBlock), ref = refIo.Output(0, kBlock);
            bool isDelta = true, isNormal = true;
            for (uint32_t i = 0; i < kBlock; ++i) {
                isDelta = isDelta && std::fabs(out[i] - (in[i] - ref[i])) < 1e-9;
                isNormal = isNormal && out[i] == ref[i];
            }
            delta += isDelta, normal += isNormal, neither += !isDelta && !isNormal;
        }
        EXPECT_EQ(neither, 0);
        EXPECT_TRUE(delta == 0 || normal == 0) << delta << " delta blocks, " << normal << " normal blocks";
        return delta > 0;
    }

    // The DELTA button's pixels.
    std::vector<uint32_t> DeltaPixels() { return Pixels(Child(), 578, 814, 244, 58); }

    std::unique_ptr<Rig> reference;
    std::unique_ptr<hostkit::AudioThread> audio, referenceAudio;
    size_t phase = 0;
};

TEST_F(EditorDeltaTest, HeldDeltaAuditionsTheDifferenceUntilReleased) {
    EXPECT_FALSE(Auditioning());
    const std::vector<uint32_t> up = DeltaPixels();

    PointerTo(kDeltaButton);
    x->Button(1, true);
    ASSERT_TRUE(TickUntil([&] { return DeltaPixels() != up; })) << "the button shows it is held";
    TickSome();  // idle ticks while held: the watchdog leaves a held button alone
    EXPECT_TRUE(Auditioning());
    TickSome();
    EXPECT_TRUE(Auditioning());

    x->Button(1, false);
    ParkPointer();  // the plate shows the hover too
    ASSERT_TRUE(TickUntil([&] { return DeltaPixels() == up; }));
    EXPECT_FALSE(Auditioning());
}

// Ways a held DELTA ends without the editor seeing the button go up over it. The first is the
// watchdog's alone (the editor's window hears nothing of it); in the others the watchdog, asking the
// server at the idle tick, and the window's own handling of a lost grab race to end it.
TEST_F(EditorDeltaTest, AuditionEndsWhenTheUserNoLongerHoldsIt) {
    struct Case {
        const char* name;
        std::function<void(EditorDeltaTest&)> takeAway;
    };
    const Case cases[] = {
        // Another top-level window takes the focus while the button stays down.
        {"focus moves elsewhere",
         [](EditorDeltaTest& t) {
             const ::Window other = t.x->MakeTopLevel(2200, 1450, 100, 100);  // off the editor
             XSetInputFocus(t.x->GetDisplay(), other, RevertToPointerRoot, CurrentTime);
             XSync(t.x->GetDisplay(), False);
         }},
        // The button goes up while the idle tick runs before the editor reads its events.
        {"release seen first by the idle tick",
         [](EditorDeltaTest& t) {
             t.x->Button(1, false);
             const auto* timers = t.rig->inst.Ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
             timers->on_timer(t.P(), t.Timer(kIdlePeriodMs));
         }},
        // The host hides its window, which drops the editor's pointer grab, and the button goes up
        // while it is hidden.
        {"grab dropped with the host window hidden",
         [](EditorDeltaTest& t) {
             XUnmapWindow(t.x->GetDisplay(), t.parent);
             XSync(t.x->GetDisplay(), False);
             t.x->Button(1, false);
             t.Tick();
             XMapWindow(t.x->GetDisplay(), t.parent);
             XSync(t.x->GetDisplay(), False);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XSetInputFocus(x->GetDisplay(), parent, RevertToParent, CurrentTime);
        const std::vector<uint32_t> up = DeltaPixels();
        PointerTo(kDeltaButton);
        x->Button(1, true);
        ASSERT_TRUE(TickUntil([&] { return DeltaPixels() != up; }));
        TickSome();
        const std::vector<uint32_t> held = DeltaPixels();
        EXPECT_TRUE(Auditioning());

        c.takeAway(*this);
        // The plate may still show the pointer over it while the button is down elsewhere.
        EXPECT_TRUE(TickUntil([&] { return DeltaPixels() != held; })) << "the button no longer shows held";
        EXPECT_FALSE(Auditioning());

        ReleaseButtons();
        ParkPointer();
        EXPECT_TRUE(TickUntil([&] { return DeltaPixels() == up; }));
    }
}

TEST_F(EditorWindowTest, ClosingAndReopeningKeepsSizeAndScale) {
    ASSERT_TRUE(Open());
    uint32_t w = 1000, h = 650;
    ASSERT_TRUE(Gui()->adjust_size(P(), &w, &h));
    ASSERT_TRUE(Gui()->set_size(P(), w, h));
    const Snapshot expected = RenderOffscreen(1000.0 / 1400.0);
    ASSERT_TRUE(Shows(expected));
    uint32_t recordedW = 0, recordedH = 0;
    ASSERT_TRUE(Gui()->get_size(P(), &recordedW, &recordedH));

    struct Step {
        const char* name;
        std::function<bool()> reopen;
    };
    const Step steps[] = {
        {"hide and show",
         [&] {
             EXPECT_TRUE(Gui()->hide(P()));
             EXPECT_EQ(Child(), 0u) << "no window while hidden";
             return Gui()->show(P());
         }},
        {"destroy and create",
         [&] {
             Gui()->destroy(P());
             EXPECT_EQ(Child(), 0u);
             return Open();
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.reopen());
        uint32_t reportedW = 0, reportedH = 0;
        ASSERT_TRUE(Gui()->get_size(P(), &reportedW, &reportedH));
        EXPECT_EQ(reportedW, recordedW);
        EXPECT_EQ(reportedH, recordedH);
        EXPECT_TRUE(Shows(expected));
    }
}

TEST_F(EditorWindowTest, RepeatedOpeningAndClosingLeaksNothing) {
    const auto cycle = [&](int i) {
        ASSERT_TRUE(Open());
        Tick();
        if (i % 2) {
            ASSERT_TRUE(Gui()->hide(P()));
            ASSERT_TRUE(Gui()->show(P()));
            Tick();
        }
        Gui()->destroy(P());
    };
    cycle(0);  // process-wide state made once is in the baseline
    const int descriptors = OpenDescriptors(), segments = SharedMemorySegments();
    const int clients = ServerClients(x->GetDisplay());
    ASSERT_GT(clients, 0) << "the X-Resource extension is missing";
    for (int i = 0; i < 20; ++i) cycle(i);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_EQ(SharedMemorySegments(), segments);
    EXPECT_EQ(ServerClients(x->GetDisplay()), clients);
    EXPECT_EQ(Timer(kFramePeriodMs), CLAP_INVALID_ID);
    EXPECT_EQ(WatchedFd(), -1);
    EXPECT_EQ(rig->host.CallCount("timer.register"), rig->host.CallCount("timer.unregister") + 1)
        << "only the idle timer remains";
    EXPECT_EQ(rig->host.CallCount("posix_fd.register"), rig->host.CallCount("posix_fd.unregister"));
}

TEST_F(EditorWindowTest, WithoutHostTimersTheEditorRedrawsFromMainThreadCallbacks) {
    rig = std::make_unique<Rig>(With([](hostkit::HostConfig& c) { c.timer_support = false; }));
    ASSERT_TRUE(Open());
    EXPECT_EQ(rig->host.CallCount("timer.register"), 0u);
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    const auto requests = rig->host.Calls("host.request_callback");
    ASSERT_FALSE(requests.empty());
    EXPECT_FALSE(requests.front().on_main_thread) << "asked from a thread of the plug-in";

    // A change made by the host shows once the host runs the main-thread callback.
    rig->Set(kRatio, HostValue(kRatio, 4.5));
    EXPECT_TRUE(Shows(RenderOffscreen(1.0, [](Rig& r) { r.Set(kRatio, HostValue(kRatio, 4.5)); })));

    // Closed, the thread stops asking.
    Gui()->destroy(P());
    rig->host.ClearRecords();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig->host.CallCount("host.request_callback"), 0u);
}

}  // namespace
