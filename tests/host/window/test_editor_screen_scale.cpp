// The editor's size on screens of every scale, as hosts meet it: an X server whose Xft.dpi says the
// scale (set in the root window's resource database, as `xrdb -merge` does), the built plug-in loaded
// through its entry, and hosts that size their frame from get_size alone.
#include <gtest/gtest.h>

// Before the X11 headers, whose macros (None, Bool) clash with names of the host kit.
#include "editor/EditorSizePolicy.h"
#include "orvane_rig.h"

#include "xvfb_test.h"

#include <poll.h>

#include <memory>
#include <string>

using namespace orvane_test;

namespace {

struct Size {
    uint32_t w, h;
    bool operator==(const Size& o) const { return w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.w << "x" << s.h;
}

// A screen scale, the Xft.dpi that announces it, and the editor's sizes there: at draw scale 1, at
// the smallest (0.65) and the largest (1.5) draw scale.
struct Screen {
    float scale;
    int dpi;
    Size design, smallest, largest;
};
constexpr Screen kScreens[] = {
    {1.f, 96, {1400, 910}, {910, 592}, {2100, 1365}},
    {1.25f, 120, {1750, 1138}, {1138, 740}, {2625, 1706}},
    {1.5f, 144, {2100, 1365}, {1365, 887}, {3150, 2048}},
    {2.f, 192, {2800, 1820}, {1820, 1183}, {4200, 2730}},
};

class EditorScreenScaleTest : public XvfbTest {
public:
    static void SetUpTestSuite() { StartServer("3000x2000x24"); }
    void TearDown() override {
        if (!x) return;  // the server never started: SetUp made nothing
        if (rig) {
            rig->inst.Gui()->destroy(rig->inst.Clap());
            for (const hostkit::LogEntry& e : rig->host.Logs())
                if (e.severity >= CLAP_LOG_WARNING) ADD_FAILURE() << "plug-in log: " << e.message;
        }
        rig.reset();
        if (frame) XDestroyWindow(x->GetDisplay(), frame);
        SetDpi(0);
        XvfbTest::TearDown();
    }

    const clap_plugin_t* P() const { return rig->inst.Clap(); }
    const clap_plugin_gui_t* Gui() const { return rig->inst.Gui(); }

    Size GetSize() {
        Size s{0, 0};
        EXPECT_TRUE(Gui()->get_size(P(), &s.w, &s.h));
        return s;
    }
    Size Adjust(Size s) {
        EXPECT_TRUE(Gui()->adjust_size(P(), &s.w, &s.h));
        return s;
    }

    // As a host that knows nothing but get_size: a frame of exactly that size, the editor inside it.
    bool OpenInFrameOfGetSize() {
        if (!Gui()->create(P(), CLAP_WINDOW_API_X11, false)) return false;
        const Size s = GetSize();
        frame = x->MakeTopLevel(0, 0, static_cast<int>(s.w), static_cast<int>(s.h));
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = frame;
        return Gui()->set_parent(P(), &window) && Gui()->show(P());
    }

    ::Window Child() {
        ::Window root = 0, up = 0, *children = nullptr;
        unsigned n = 0;
        XQueryTree(x->GetDisplay(), frame, &root, &up, &children, &n);
        const ::Window child = n == 1 ? children[0] : 0;
        if (children) XFree(children);
        return child;
    }
    Size ChildSize() {
        const XWindowAttributes a = x->Attributes(Child());
        return {static_cast<uint32_t>(a.width), static_cast<uint32_t>(a.height)};
    }

    // A few turns of the host's loop: the editor's timers and main-thread callbacks.
    void Run(int turns = 10) {
        const auto* timers = rig->inst.Ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
        for (int i = 0; i < turns; ++i) {
            XSync(x->GetDisplay(), False);
            for (const hostkit::HostCall& c : rig->host.Calls())
                if (c.name == "timer.register") timers->on_timer(P(), static_cast<clap_id>(c.b));
            rig->inst.RunMainThreadCallbacks();
            poll(nullptr, 0, 5);
        }
    }
    size_t ResizeRequests() const {
        size_t n = 0;
        for (const hostkit::HostCall& c : rig->host.Calls()) n += c.name == "gui.request_resize";
        return n;
    }

    std::unique_ptr<Rig> rig;
    ::Window frame = 0;
};

// Every size question answered in physical pixels of the screen's scale, the answers agreeing with
// each other and with the window, which never resizes itself.
TEST_F(EditorScreenScaleTest, SizesAgreeInPixelsOfTheScreen) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE("Xft.dpi " + std::to_string(screen.dpi));
        SetDpi(screen.dpi);
        rig = std::make_unique<Rig>();
        ASSERT_TRUE(OpenInFrameOfGetSize());
        EXPECT_EQ(GetSize(), screen.design);
        Run();
        EXPECT_EQ(ChildSize(), screen.design) << "the child fills the frame the host made from get_size";
        EXPECT_EQ(x->Attributes(Child()).x, 0);
        EXPECT_EQ(x->Attributes(Child()).y, 0);
        EXPECT_EQ(ResizeRequests(), 0u) << "nothing to ask when the size was right from the start";

        EXPECT_TRUE(Gui()->can_resize(P()));
        clap_gui_resize_hints_t hints{};
        ASSERT_TRUE(Gui()->get_resize_hints(P(), &hints));
        EXPECT_TRUE(hints.preserve_aspect_ratio);
        EXPECT_EQ(static_cast<uint64_t>(hints.aspect_ratio_width) * 13,
                  static_cast<uint64_t>(hints.aspect_ratio_height) * 20);

        // The scale limits, at this screen's scale.
        EXPECT_EQ(Adjust({1, 1}), screen.smallest);
        EXPECT_EQ(Adjust({100000, 100000}), screen.largest);
        EXPECT_EQ(Adjust(screen.design), screen.design);

        // Whatever a host proposes, the answer comes back unchanged from adjust_size, and from
        // get_size and the window after set_size.
        const Size proposals[] = {{909, 591},   {1000, 800},     {1400, 600},    {1537, 1000}, {2222, 1111},
                                  {3000, 3000}, screen.smallest, screen.largest, screen.design};
        for (const Size& proposal : proposals) {
            SCOPED_TRACE(::testing::PrintToString(proposal));
            const Size adjusted = Adjust(proposal);
            EXPECT_LE(adjusted.w, std::max(proposal.w, screen.smallest.w));
            EXPECT_EQ(Adjust(adjusted), adjusted);
            ASSERT_TRUE(Gui()->set_size(P(), adjusted.w, adjusted.h));
            EXPECT_EQ(GetSize(), adjusted);
            Run(2);
            EXPECT_EQ(ChildSize(), adjusted);
        }
        Run();
        EXPECT_EQ(ResizeRequests(), 0u) << "the window followed the host and never resized itself";
        EXPECT_EQ(ChildSize(), screen.design);
        rig.reset();
        XDestroyWindow(x->GetDisplay(), frame);
        frame = 0;
    }
}

// Every width adjust_size can answer is a fixed point, at every scale: a host that re-reads and
// re-adjusts never loops.
TEST_F(EditorScreenScaleTest, AdjustedSizesAreFixedPoints) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE("Xft.dpi " + std::to_string(screen.dpi));
        SetDpi(screen.dpi);
        rig = std::make_unique<Rig>();
        ASSERT_TRUE(Gui()->create(P(), CLAP_WINDOW_API_X11, false));
        for (uint32_t w = screen.smallest.w - 2; w <= screen.largest.w + 2; ++w) {
            const Size byWidth = Adjust({w, 100000}), byHeight = Adjust({100000, w * 13 / 20});
            ASSERT_EQ(Adjust(byWidth), byWidth) << w;
            ASSERT_EQ(Adjust(byHeight), byHeight) << w;
        }
        rig.reset();
    }
}

// A host's scale wins over the window system's: get_size answers in it at once, and an open editor
// asks the host for its new size.
TEST_F(EditorScreenScaleTest, HostScaleIsUsed) {
    SetDpi(96);
    rig = std::make_unique<Rig>();
    ASSERT_TRUE(Gui()->create(P(), CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE(Gui()->set_scale(P(), 2.0));
    EXPECT_EQ(GetSize(), (Size{2800, 1820}));
    EXPECT_EQ(Adjust({1400, 910}), (Size{1820, 1183})) << "the smallest size on a 2x screen";
    EXPECT_FALSE(Gui()->set_scale(P(), 0.0));
    EXPECT_FALSE(Gui()->set_scale(P(), std::nan("")));
    EXPECT_EQ(GetSize(), (Size{2800, 1820})) << "a refused scale changes nothing";

    const Size frameSize = GetSize();
    frame = x->MakeTopLevel(0, 0, static_cast<int>(frameSize.w), static_cast<int>(frameSize.h));
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = frame;
    ASSERT_TRUE(Gui()->set_parent(P(), &window));
    ASSERT_TRUE(Gui()->show(P()));
    Run();
    EXPECT_EQ(ChildSize(), frameSize);

    // The editor moved to a 1.5x screen: the same draw scale, asked of the host, which accepts.
    EXPECT_TRUE(Gui()->set_scale(P(), 1.5));
    Run();
    ASSERT_EQ(ResizeRequests(), 1u);
    EXPECT_EQ(GetSize(), (Size{2100, 1365}));
    EXPECT_EQ(ChildSize(), (Size{2100, 1365}));
}

// A host whose frame cannot take the size a new scale needs: the editor stays as it was, at the
// scale it had, so that its size and every size question still agree.
TEST_F(EditorScreenScaleTest, ARefusedResizeKeepsTheFormerScale) {
    SetDpi(96);
    hostkit::HostConfig config;
    config.accept_resize = false;
    rig = std::make_unique<Rig>(config);
    ASSERT_TRUE(OpenInFrameOfGetSize());
    Run();
    const Size before = GetSize();
    ASSERT_EQ(before, (Size{1400, 910}));

    EXPECT_FALSE(Gui()->set_scale(P(), 2.0)) << "the scale could not be applied";
    Run();
    EXPECT_EQ(ResizeRequests(), 1u);
    EXPECT_EQ(GetSize(), before);
    EXPECT_EQ(Adjust(before), before) << "the size kept is one the editor takes at the scale it keeps";
    EXPECT_EQ(ChildSize(), before);
    EXPECT_EQ(Adjust({1000, 700}), (Size{1000, 650})) << "sizes still answered at the former scale";
}

}  // namespace
