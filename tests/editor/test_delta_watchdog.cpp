// The delta watchdog's verdict over the window situations a user can create while holding DELTA.
#include <gtest/gtest.h>

#include "editor/DeltaWatchdog.h"

namespace {

using iplug::igraphics::platform::WindowQueries;

// Windows: 1 the host's top-level, 2 the host's plug-in frame inside it, 3 the editor inside that;
// 9 another application's top-level.
class FakeWindows : public WindowQueries {
public:
    // The defaults are the one situation that holds DELTA: host in front, focus and capture on the
    // editor, button down. Each case below departs from it.
    uintptr_t foreground = 1, focus = 3, capture = 3;
    bool leftDown = true;
    // Chooses the answer of FocusScope: the editor itself, or its root ancestor, in which case
    // focus on window 1 still counts.
    bool focusScopeIsTopLevel = false;

    uintptr_t ForegroundWindow() const override { return foreground; }
    uintptr_t FocusWindow() const override { return focus; }
    uintptr_t CaptureWindow() const override { return capture; }
    uintptr_t RootAncestor(uintptr_t w) const override { return w == 9 ? 9 : w ? 1 : 0; }
    // Walks up from the child until the parent turns up or the chain ends at 0. (1, 3) visits 3,
    // 2, 1 and succeeds; (3, 2) visits 2, 1 and fails. A child of 0 is inside nothing.
    bool IsSelfOrDescendant(uintptr_t parent, uintptr_t child) const override {
        for (uintptr_t w = child; w; w = Parent(w))
            if (w == parent) return true;
        return false;
    }
    bool LeftButtonDown() const override { return leftDown; }
    uintptr_t FocusScope(uintptr_t editor) const override {
        return focusScopeIsTopLevel ? RootAncestor(editor) : editor;
    }

private:
    // The chain is 3, 2, 1, 0. Window 9 also ends at 0 at once, so it never counts as part of the
    // host.
    static uintptr_t Parent(uintptr_t w) { return w == 3 ? 2 : w == 2 ? 1 : 0; }
};

TEST(DeltaWatchdog, HeldOnlyWhileTheUserHoldsTheButtonInTheEditor) {
    struct Case {
        const char* situation;
        void (*change)(FakeWindows&);
        bool staysHeld;
    };
    const Case cases[] = {
        {"button held in the editor", [](FakeWindows&) {}, true},
        {"button released unseen", [](FakeWindows& w) { w.leftDown = false; }, false},
        {"another application in front", [](FakeWindows& w) { w.foreground = 9; }, false},
        {"no foreground window", [](FakeWindows& w) { w.foreground = 0; }, false},
        {"focus moved to the host", [](FakeWindows& w) { w.focus = 2; }, false},
        {"focus nowhere", [](FakeWindows& w) { w.focus = 0; }, false},
        {"capture taken by the host", [](FakeWindows& w) { w.capture = 1; }, false},
        {"capture lost", [](FakeWindows& w) { w.capture = 0; }, false},
        {"focus with the host's window where that is the scope",
         [](FakeWindows& w) { w.focusScopeIsTopLevel = true, w.focus = 1; }, true},
        {"focus with another application where the top-level is the scope",
         [](FakeWindows& w) { w.focusScopeIsTopLevel = true, w.focus = 9; }, false},
    };
    for (const Case& c : cases) {
        // A fresh fake for each case, so that one case's change cannot leak into the next.
        FakeWindows windows;
        c.change(windows);
        EXPECT_EQ(orvane_editor::DeltaMayStayHeld(windows, 3), c.staysHeld) << c.situation;
    }
    FakeWindows windows;
    // Everything else keeps its held default, so only the zero handle can bring about the refusal.
    EXPECT_FALSE(orvane_editor::DeltaMayStayHeld(windows, 0)) << "no editor window";
}

}  // namespace
