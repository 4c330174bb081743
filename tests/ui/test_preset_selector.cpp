// The preset selector: its model's decisions (current preset, modified mark, stepping, names), and
// the control driven by clicks and keys over a stand-in plug-in that records loads and saves.
#include "control_fixture.h"

#include "editor/EditorLayout.h"

#include <map>

using namespace orvane_test;

namespace {

// Factory presets come first, then user presets, each in the order given; the indexes expected in
// the tests rest on this.
std::vector<PresetEntry> Entries(std::initializer_list<const char*> factory, std::initializer_list<const char*> user) {
    std::vector<PresetEntry> out;
    for (const char* n : factory) out.push_back({n, true});
    for (const char* n : user) out.push_back({n, false});
    return out;
}

TEST(PresetSelectorModel, CurrentPresetAndModifiedMark) {
    // The list is A 0, B 1, C 2, user B 3, Mine 4. A preset is matched by name and kind together,
    // so B is 1 as a factory preset and 3 as a user one.
    const struct {
        const char* name;
        const char* preset;
        bool factory, modified;
        int current;
        const char* shown;
    } cases[] = {
        {"nothing loaded", "", false, false, -1, "No preset"},
        {"nothing loaded, parameters moved", "", false, true, -1, "No preset"},
        {"factory preset", "B", true, false, 1, "B"},
        {"factory preset edited", "B", true, true, 1, "B *"},
        {"user preset of a factory name", "B", false, false, 3, "B"},
        {"user preset edited", "Mine", false, true, 4, "Mine *"},
        {"a preset no longer listed", "Gone", false, false, -1, "No preset"},
    };
    for (const auto& c : cases) {
        PresetSelectorModel m;
        m.SetEntries(Entries({"A", "B", "C"}, {"B", "Mine"}));
        m.SetStatus({{c.preset, c.factory}, c.modified});
        EXPECT_EQ(m.Current(), c.current) << c.name;
        EXPECT_EQ(m.DisplayText(), c.shown) << c.name;
        // The mark needs a listed current preset: moved parameters with nothing loaded do not
        // count as modified.
        EXPECT_EQ(m.Modified(), c.current >= 0 && c.modified) << c.name;
    }
}

TEST(PresetSelectorModel, StatusChangesAreReportedOnce) {
    PresetSelectorModel m;
    m.SetEntries(Entries({"A"}, {}));
    // The result tells whether anything changed, be it the preset or the modified flag; repeating
    // the same status gives false.
    EXPECT_TRUE(m.SetStatus({{"A", true}, false}));
    EXPECT_FALSE(m.SetStatus({{"A", true}, false}));
    EXPECT_TRUE(m.SetStatus({{"A", true}, true}));
    EXPECT_TRUE(m.SetStatus({{"A", true}, false}));
    // A new list finds the current preset again (the user's saved presets come in sorted).
    m.SetEntries(Entries({"Z", "A"}, {"A"}));
    // The status outlives the change of list. Factory A moves from 0 to 1, and the user preset A
    // at 2 is not mistaken for it.
    EXPECT_EQ(m.Current(), 1);
}

TEST(PresetSelectorModel, StepsWrapAtBothEnds) {
    // With A 0, B 1, C 2, U 3, stepping on from 3 gives 0 and back from 0 gives 3. With nothing
    // current, forward starts at the first preset and backward at the last.
    const struct {
        const char* current;
        int direction, target;
    } cases[] = {
        {"", +1, 0}, {"", -1, 3}, {"A", +1, 1}, {"A", -1, 3}, {"U", +1, 0}, {"U", -1, 2}, {"B", +1, 2},
    };
    for (const auto& c : cases) {
        PresetSelectorModel m;
        m.SetEntries(Entries({"A", "B", "C"}, {"U"}));
        m.SetStatus({{c.current, std::string(c.current) != "U"}, false});
        EXPECT_EQ(m.StepTarget(c.direction), c.target) << c.current << " " << c.direction;
    }
    PresetSelectorModel empty;
    // An empty list has nowhere to step, shown by -1, yet it keeps one row, "Save As...", at index
    // 0.
    EXPECT_EQ(empty.StepTarget(+1), -1);
    EXPECT_EQ(empty.Rows(), 1);
    EXPECT_EQ(empty.SaveAsRow(), 0);
}

TEST(PresetSelectorModel, NamesThatCannotLeaveTheFolder) {
    // The length limit is 64 characters, tested on both sides. These strings outlive the table,
    // which holds pointers into them.
    const std::string n64(64, 'x'), n65(65, 'x');
    const struct {
        const char* typed;
        bool ok;
        const char* name;
    } cases[] = {
        {"Bus Glue 2", true, "Bus Glue 2"},
        {"  Spaced  ", true, "Spaced"},
        {"", false, ""},
        {"    ", false, ""},
        {"../Escape", false, ""},
        {"..", false, ""},
        {".hidden", false, ""},
        {"trailing.", false, ""},
        {"a/b", false, ""},
        {"a\\b", false, ""},
        {"C:drive", false, ""},
        {"what?", false, ""},
        {n64.c_str(), true, n64.c_str()},
        {n65.c_str(), false, ""},
    };
    for (const auto& c : cases) {
        // An accepted name comes back with its outer spaces removed; a refused one must come with
        // a reason, since the selector shows it to the user.
        std::string name, why;
        EXPECT_EQ(PresetSelectorModel::CheckName(c.typed, name, why), c.ok) << c.typed;
        if (c.ok)
            EXPECT_EQ(name, c.name);
        else
            EXPECT_FALSE(why.empty()) << c.typed;
    }
}

// A stand-in plug-in: factory presets set Threshold to -10 dB times their place in the list, user
// presets are kept in a map; every load goes through the parameters as the plug-in's does.
struct SelectorFixture : EditorFixture {
    SelectorFixture() {
        PresetActions a;
        // The map keeps user presets sorted by name, and they follow the three factory ones, so
        // the first user preset is at index 3.
        a.list = [this] {
            auto out = Entries({"Alpha", "Beta", "Gamma"}, {});
            for (const auto& [name, value] : user) out.push_back({name, false});
            return out;
        };
        a.load = [this](const PresetEntry& e, std::string& why) {
            loads.push_back(e.name);
            double value;
            if (e.factory) {
                value = e.name == "Alpha" ? -10.0 : e.name == "Beta" ? -20.0 : -30.0;
            } else if (auto it = user.find(e.name); it != user.end()) {
                value = it->second;
            } else {
                // A failed load returns before touching the parameter, the current preset or the
                // loaded value, so the earlier state stays whole.
                why = "missing";
                return false;
            }
            // Begin, value and end form one complete edit, which the tests read back as "B0 V0
            // E0".
            host.BeginInformHostOfParamChangeFromUI(kThreshold);
            host.SendParameterPlainValueFromUI(kThreshold, value);
            host.EndInformHostOfParamChangeFromUI(kThreshold);
            g->SetControlValueFromDelegate(kThreshold, host.GetParam(kThreshold)->GetNormalized());
            current = e;
            loadedValue = value;
            return true;
        };
        // Saving stores the present Threshold, replaces a user preset of the same name, and makes
        // the result current and unmodified.
        a.save = [this](const std::string& name, std::string&) {
            user[name] = Plain(kThreshold);
            current = {name, false};
            loadedValue = Plain(kThreshold);
            return true;
        };
        // Modified is worked out afresh at each call by exact comparison with the loaded value, so
        // moving the parameter back clears the mark. With no current preset it stays false.
        a.status = [this] { return PresetStatus{current, !current.name.empty() && Plain(kThreshold) != loadedValue}; };
        selector = Attach(new PresetSelector(orvane_editor::kPresetSelectorRect, a));
    }
    void Click(float x, float y) {
        g->OnMouseDown(x, y, Left());
        g->OnMouseUp(x, y, Left());
    }
    void ClickRow(int row) {
        // The rectangle is asked for at the moment of the click because rows move when the list
        // scrolls.
        const IRECT r = selector->RowRect(row);
        Click(r.MW(), r.MH());
    }

    PresetSelector* selector = nullptr;
    std::map<std::string, double> user;
    std::vector<std::string> loads;
    PresetEntry current;
    double loadedValue = 0.0;
};

TEST(PresetSelector, ChoosingFromTheListLoadsAsAnEditTheHostSees) {
    SelectorFixture f;
    // Changes recorded so far are thrown away, so the later check sees just those of the load.
    f.host.TakeChanges();
    const IRECT name = f.selector->NameRect();
    f.Click(name.MW(), name.MH());
    ASSERT_TRUE(f.selector->IsListOpen());
    // Three factory presets and the "Save As..." row.
    EXPECT_EQ(f.selector->Model().Rows(), 4);
    f.ClickRow(1);
    EXPECT_FALSE(f.selector->IsListOpen());
    EXPECT_EQ(f.loads, std::vector<std::string>{"Beta"});
    EXPECT_EQ(f.Plain(kThreshold), -20.0);
    EXPECT_EQ(Describe(f.host.TakeChanges()), "B0 V0 E0");
    EXPECT_EQ(f.selector->Model().DisplayText(), "Beta");

    // An edit marks it, a load clears the mark again.
    f.g->SetControlValueFromDelegate(kThreshold, 0.2);
    f.host.GetParam(kThreshold)->SetNormalized(0.2);
    // The selector learns of the edit here, by asking for the status again: the parameter no
    // longer equals the -20 loaded with Beta.
    f.selector->Refresh();
    EXPECT_EQ(f.selector->Model().DisplayText(), "Beta *");
    f.Click(f.selector->NextRect().MW(), f.selector->NextRect().MH());
    EXPECT_EQ(f.selector->Model().DisplayText(), "Gamma");
    // Gamma is the last preset, so the next arrow wraps to Alpha, stepping over the "Save As..."
    // row; the previous arrow then wraps back to Gamma.
    f.Click(f.selector->NextRect().MW(), f.selector->NextRect().MH());
    EXPECT_EQ(f.selector->Model().DisplayText(), "Alpha");
    f.Click(f.selector->PrevRect().MW(), f.selector->PrevRect().MH());
    EXPECT_EQ(f.selector->Model().DisplayText(), "Gamma");
    EXPECT_EQ(f.loads, (std::vector<std::string>{"Beta", "Gamma", "Alpha", "Gamma"}));
}

TEST(PresetSelector, AClickOutsideTheOpenListClosesItAndChangesNothing) {
    SelectorFixture f;
    const double before = f.Plain(kThreshold);
    f.Click(f.selector->NameRect().MW(), f.selector->NameRect().MH());
    ASSERT_TRUE(f.selector->IsListOpen());
    // While open, the selector takes the mouse even far from its own box, so the closing click
    // cannot reach a control beneath.
    EXPECT_EQ(f.g->GetMouseControl(200, 600), f.selector);
    f.Click(200, 600);
    EXPECT_FALSE(f.selector->IsListOpen());
    // The closed selector must shrink back to its own box, or it would go on catching clicks meant
    // for the rest of the editor.
    EXPECT_EQ(f.selector->GetRECT(), orvane_editor::kPresetSelectorRect);
    EXPECT_TRUE(f.loads.empty());
    EXPECT_EQ(f.Plain(kThreshold), before);
}

TEST(PresetSelector, SaveAsTakesANameInTheTextEntry) {
    // For a saved name, shown is the selector's text afterwards; for a refused one it is the
    // message.
    const struct {
        const char* typed;
        bool saved;
        const char* shown;
    } cases[] = {
        {"My Bus", true, "My Bus"},
        {"../../etc/x", false, "A name cannot hold / \\ : * ? \" < > |"},
        {"", false, "A preset needs a name"},
    };
    for (const auto& c : cases) {
        SelectorFixture f;
        f.Click(f.selector->NameRect().MW(), f.selector->NameRect().MH());
        f.ClickRow(f.selector->Model().SaveAsRow());
        // The typing below needs an open entry, so the test stops here without one.
        ASSERT_NE(f.g->GetTextEntry(), nullptr) << c.typed;
        f.Type(c.typed);
        f.Key(iplug::igraphics::kVkReturn);
        EXPECT_EQ(f.g->GetTextEntry(), nullptr);
        // The map's size shows whether the save action ran: a refused name must not reach it.
        EXPECT_EQ(f.user.size(), c.saved ? 1u : 0u) << c.typed;
        if (c.saved) {
            EXPECT_EQ(f.selector->Model().DisplayText(), c.shown);
            EXPECT_EQ(f.selector->Model().Entries().back(), (PresetEntry{c.typed, false}));
            // Saving refreshes the list and makes the new preset current, at index 3 behind the
            // three factory ones.
            EXPECT_EQ(f.selector->Model().Current(), 3);
        } else {
            EXPECT_EQ(f.selector->Model().Message(), c.shown) << c.typed;
            // The next click clears the message.
            f.Click(f.selector->NameRect().MW(), f.selector->NameRect().MH());
            EXPECT_EQ(f.selector->Model().Message(), "");
        }
    }
    // The entry takes a whole preset name, not only a value's few characters.
    SelectorFixture f;
    // The entry is opened directly, without the list, and its 32 characters are read back before
    // Return is pressed.
    f.selector->BeginSaveAs();
    f.Type("A longer preset name for the bus");
    EXPECT_EQ(f.g->GetTextEntry()->GetString(), "A longer preset name for the bus");
}

// A list longer than the editor shows part of it, the current preset in view; the wheel scrolls it.
TEST(PresetSelector, ALongListScrolls) {
    SelectorFixture f;
    // Numbering starts at 10 so that the names have two digits and sort in numeric order: "User
    // 10" is at index 3, "User 39" at 32.
    for (int i = 0; i < 30; ++i) f.user["User " + std::to_string(10 + i)] = -12.0;
    f.current = {"User 30", false};
    // The list and current preset were changed behind the selector's back, so it must read them
    // again before opening.
    f.selector->Refresh();
    f.selector->OpenList();
    const int rows = f.selector->Model().Rows();
    // 3 factory presets, 30 user presets and "Save As..." make 34 rows.
    ASSERT_EQ(rows, 34);
    const IRECT list = f.selector->ListRect();
    EXPECT_LE(list.B, 900.f) << "the list stays inside the editor";
    const int current = f.selector->Model().Current();
    // User 30 is at index 23, well down the list, so opening must already have scrolled to it for
    // the point to hit its row.
    EXPECT_EQ(f.selector->RowAt(list.MW(), f.selector->RowRect(current).MH()), current);
    // Scrolled to the end, the last row is "Save As..." at the bottom of the list.
    for (int i = 0; i < 40; ++i) f.g->OnMouseWheel(list.MW(), list.MH(), IMouseMod(), -1.f);
    const IRECT last = f.selector->RowRect(rows - 1);
    EXPECT_EQ(f.selector->RowAt(last.MW(), last.MH()), f.selector->Model().SaveAsRow());
    // The last row ends 4 units above the list's lower edge, so scrolling stops there although 40
    // notches exceed the 34 rows.
    EXPECT_NEAR(last.B, list.B - 4.f, 1e-3);
    for (int i = 0; i < 40; ++i) f.g->OnMouseWheel(list.MW(), list.MH(), IMouseMod(), 1.f);
    EXPECT_EQ(f.selector->RowAt(list.MW(), list.T + 10.f), 0);
    // Back at the top, row 5 is the third user preset: 3 factory rows, then User 10, User 11, User
    // 12.
    f.ClickRow(5);
    EXPECT_EQ(f.loads, std::vector<std::string>{"User 12"});
}

// Every reason a name is refused fits between the arrows whole, at the smallest size the selector
// draws a message in.
TEST(PresetSelector, RefusalsReadWhole) {
    EditorFixture f;
    // The room for a message is the selector's width less 40 units at either end for the arrows
    // and 16 more.
    const float width = orvane_editor::kPresetSelectorRect.W() - 2.f * 40.f - 16.f;
    // One name for each kind of refusal: empty, too long, a forbidden character, a leading dot.
    for (const std::string& typed : std::vector<std::string>{"", std::string(65, 'x'), "a/b", ".x"}) {
        std::string name, why;
        ASSERT_FALSE(PresetSelectorModel::CheckName(typed, name, why));
        IRECT box;
        EXPECT_LE(f.g->MeasureText(ThemeText(12.f, kWarning, EAlign::Center), why.c_str(), box), width) << why;
    }
}

TEST(PresetSelector, TheListIsDrawnOverTheEditorInTheTheme) {
    for (const float scale : {0.65f, 1.f, 2.f}) {
        EditorFixture f(scale);
        // A blue panel under it, as the editor attaches the selector last.
        f.Attach(new Panel(PlainBitmap(4, 4, 0, 0, 255, 255), IRECT(0, 0, 1400, 910)));
        // Load and save stay unset, so this test opens and closes the list without choosing a row.
        PresetActions a;
        a.list = [] { return Entries({"Alpha", "Beta"}, {"Mine"}); };
        a.status = [] { return PresetStatus{{"Beta", true}, false}; };
        auto* s = f.Attach(new PresetSelector(orvane_editor::kPresetSelectorRect, a));
        f.Render();
        const IRECT row0 = s->RowRect(0);
        // With the list closed, the place of its first row still shows the blue panel; the same
        // point is probed again after opening and after closing.
        EXPECT_TRUE(PixelIs(*f.g, row0.L + 2.f, row0.MH(), IColor(255, 0, 0, 255), 2)) << scale;
        s->OpenList();
        f.g->Draw();
        // The wide tolerance of 40 also rules out a list so transparent that the blue shines
        // through almost unchanged.
        EXPECT_FALSE(PixelIs(*f.g, row0.L + 2.f, row0.MH(), IColor(255, 0, 0, 255), 40)) << scale;
        // The current preset's row in amber.
        EXPECT_TRUE(ColourNear(*f.g, s->RowRect(1).L + 20.f, s->RowRect(1).MH(), kAmber, 60, 6)) << scale;
        s->CloseList();
        f.g->Draw();
        // Closing must have the area outside the selector's own box redrawn, or the list would
        // stay on screen.
        EXPECT_TRUE(PixelIs(*f.g, row0.L + 2.f, row0.MH(), IColor(255, 0, 0, 255), 2)) << scale;
    }
}

}  // namespace
