// Window-system independent pieces of the window layer: double-click timing and key translation.
#include <gtest/gtest.h>

#include "framework/graphics/platform/ClickCounter.h"
#include "framework/graphics/platform/X11Keys.h"

#include <X11/keysym.h>

using namespace iplug::igraphics::platform;

namespace {

// Feeds chosen times, positions and keysyms to ClickCounter and KeyPressFromKeysym and checks the
// results, with no display connection involved. ClickCounter keeps state between presses, so the
// order of calls matters there; each key translation is checked from its arguments alone.
TEST(ClickCounter, SecondPressWithinTimeAndDistanceIsADoubleClick) {
    struct Case {
        uint32_t dt;
        int dx, dy;
        int clicks;
    };
    // Both limits are inclusive: 400 ms or 4 pixels on an axis still give 2, while 401 ms or 5
    // pixels give 1.
    const Case cases[] = {
        {0, 0, 0, 2}, {400, 0, 0, 2}, {401, 0, 0, 1}, {100, 4, -4, 2}, {100, 5, 0, 1}, {100, 0, -5, 1},
    };
    for (const Case& c : cases) {
        ClickCounter counter;
        EXPECT_EQ(counter.Press(1000, 10, 10), 1);
        EXPECT_EQ(counter.Press(1000 + c.dt, 10 + c.dx, 10 + c.dy), c.clicks) << c.dt << " " << c.dx << " " << c.dy;
    }
}

TEST(ClickCounter, ThirdPressStartsOverAndClockWrapsAround) {
    ClickCounter counter;
    EXPECT_EQ(counter.Press(0xffffff00u, 0, 0), 1);
    EXPECT_EQ(counter.Press(0x00000010u, 0, 0), 2);  // 272 ms later, across the wrap
    EXPECT_EQ(counter.Press(0x00000020u, 0, 0), 1);
    // The press before this could open a new pair. Reset forgets it, so the press 16 ms later
    // gives 1 again and the one after that gives 2.
    counter.Reset();
    EXPECT_EQ(counter.Press(0x00000030u, 0, 0), 1);
    EXPECT_EQ(counter.Press(0x00000040u, 0, 0), 2);
}

TEST(X11Keys, TextOfLatinUnicodeAndKeypadKeysAsUtf8) {
    struct Case {
        unsigned long keysym;
        const char* lookup;
        const char* utf8;
    };
    const Case cases[] = {
        {XK_a, "a", "a"},
        {XK_udiaeresis, "\xfc", "\xc3\xbc"},  // Latin-1: XLookupString gives ISO 8859-1
        {0x10020ac, "", "\xe2\x82\xac"},      // a Unicode keysym
        {XK_EuroSign, "", "\xe2\x82\xac"},
        {0x101f600, "", "\xf0\x9f\x98\x80"},  // beyond the basic plane
        {XK_KP_7, "7", "7"},
        {XK_KP_Decimal, ".", "."},
    };
    for (const Case& c : cases) {
        auto e = KeyPressFromKeysym(c.keysym, 0, c.lookup, static_cast<int>(strlen(c.lookup)));
        // Asserted, not expected, because the lines below dereference the optional.
        ASSERT_TRUE(e.has_value()) << c.keysym;
        EXPECT_EQ(e->vk, iplug::igraphics::kVkNone) << c.keysym;
        EXPECT_STREQ(e->utf8, c.utf8) << c.keysym;
    }
}

TEST(X11Keys, ModifiersAloneAreNoKeysAndUnknownKeysAreNone) {
    EXPECT_FALSE(KeyPressFromKeysym(XK_Shift_L, 0, "", 0).has_value());
    EXPECT_FALSE(KeyPressFromKeysym(XK_Control_R, 0, "", 0).has_value());
    auto f1 = KeyPressFromKeysym(XK_F1, 0, "", 0);
    ASSERT_TRUE(f1.has_value());
    EXPECT_EQ(f1->vk, iplug::igraphics::kVkNone);
    EXPECT_STREQ(f1->utf8, "");
    auto del = KeyPressFromKeysym(XK_KP_Delete, 0, "", 0);
    EXPECT_EQ(del->vk, iplug::igraphics::kVkDelete);
    // Shift+Tab has a keysym of its own. It is reported as a key without code or text, and S comes
    // from the state bit.
    auto tab = KeyPressFromKeysym(XK_ISO_Left_Tab, 1 /* ShiftMask */, "", 0);
    EXPECT_EQ(tab->vk, iplug::igraphics::kVkNone);
    EXPECT_STREQ(tab->utf8, "");
    EXPECT_TRUE(tab->S);
}

}  // namespace
