// Orvane's clap.gui answers that need no window: API support, sizes and the resize policy.
#include "orvane_rig.h"

namespace {

using namespace orvane_test;

// Only an embedded window of this platform's window system is offered; create refuses the rest, so a
// host never offers an editor that cannot come.
TEST(OrvaneGui, OnlyTheEmbeddedNativeWindowIsOffered) {
    Rig rig;
    const auto* gui = rig.inst.Gui();
    ASSERT_NE(gui, nullptr);
    const clap_plugin_t* p = rig.inst.Clap();
#if defined(_WIN32)
    // A std::string makes the == below compare the text; two const char pointers would compare
    // addresses.
    const std::string native = CLAP_WINDOW_API_WIN32;
#else
    const std::string native = CLAP_WINDOW_API_X11;
#endif
    // Four window systems, each embedded and floating, make eight combinations, of which exactly
    // one may be accepted. is_api_supported and create must agree on every one.
    for (const char* api : {CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WIN32, CLAP_WINDOW_API_COCOA, CLAP_WINDOW_API_WAYLAND})
        for (bool floating : {false, true}) {
            const bool offered = !floating && api == native;
            EXPECT_EQ(gui->is_api_supported(p, api, floating), offered) << api << (floating ? " floating" : "");
            EXPECT_EQ(gui->create(p, api, floating), offered) << api << (floating ? " floating" : "");
            // Destroyed at once so that the next create starts without an editor.
            if (offered) gui->destroy(p);
        }
    EXPECT_FALSE(gui->is_api_supported(p, nullptr, false));
    const char* api = "unchanged";
    bool floating = true;
    EXPECT_FALSE(gui->get_preferred_api(p, &api, &floating));
}

TEST(OrvaneGui, SizeAndResizePolicy) {
    Rig rig;
    const auto* gui = rig.inst.Gui();
    const clap_plugin_t* p = rig.inst.Clap();
    EXPECT_TRUE(gui->can_resize(p));

    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui->get_resize_hints(p, &hints));
    EXPECT_TRUE(hints.can_resize_horizontally);
    EXPECT_TRUE(hints.can_resize_vertically);
    EXPECT_TRUE(hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width, 1400u);
    EXPECT_EQ(hints.aspect_ratio_height, 910u);

    // No editor has been created here, so this is the default size, and it matches the aspect
    // ratio above.
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 1400u);
    EXPECT_EQ(h, 910u);

    struct Case {
        uint32_t w, h, adjustedW, adjustedH;
    };
    // The result is the largest 1400:910 size that fits the request, held between 910x592 and
    // 2100x1365. For 2800x1000 the height decides: 1000 * 1400 / 910 is about 1538.5, given as
    // 1539. For 1000x1000 the width decides and gives 650.
    const Case cases[] = {
        {2800, 1000, 1539, 1000}, {400, 300, 910, 592},    {700, 700, 910, 592},
        {2800, 1820, 2100, 1365}, {1000, 1000, 1000, 650}, {1400, 2000, 1400, 910},
        {1400, 910, 1400, 910},   {0, 0, 910, 592},        {100000, 100000, 2100, 1365},
    };
    for (const Case& c : cases) {
        // adjust_size overwrites its arguments, so it gets copies and the case keeps the requested
        // size for the messages.
        uint32_t aw = c.w, ah = c.h;
        ASSERT_TRUE(gui->adjust_size(p, &aw, &ah));
        EXPECT_EQ(aw, c.adjustedW) << c.w << "x" << c.h;
        EXPECT_EQ(ah, c.adjustedH) << c.w << "x" << c.h;
    }
}

// Calls a host may make regardless change nothing and answer honestly.
TEST(OrvaneGui, CallsWithoutAWindowAreHarmless) {
    Rig rig;
    const auto* gui = rig.inst.Gui();
    const clap_plugin_t* p = rig.inst.Clap();
    EXPECT_FALSE(gui->set_scale(p, 2.0)) << "no gui created to apply a host scale to";
    uint32_t w = 0, h = 0;
    // The size is still the default, so the refused scale of 2.0 has left no trace.
    EXPECT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 1400u);
    EXPECT_EQ(h, 910u);
    EXPECT_FALSE(gui->show(p));
    EXPECT_TRUE(gui->hide(p));
    // Two calls without any create before them: destroy must accept having nothing to destroy, as
    // often as it is called.
    gui->destroy(p);
    gui->destroy(p);
    rig.Start(2);  // and the instance still runs
    hostkit::AudioIO io(2, 64, hostkit::ESampleSize::F32);
    rig.inst.Process(io, 64);
}

}  // namespace
