// Every edit made with a control reaches the host as one gesture: begin, the values, end.
#include "control_fixture.h"

#include "framework/clap/clap.h"
#include "framework/plug/IPlugCLAP.h"

using namespace orvane_test;

namespace {

// Controls on four parameters, with two buttons sharing kMode. Empty bitmaps will do, since these
// tests look at the recorded edits and not at pixels.
struct GestureFixture : EditorFixture {
    GestureFixture() {
        knob = Attach(new Knob(IBitmap(), 224, 516, 75, kThreshold, "THRESHOLD"));
        // No pointer is kept to this knob: the wheel test reaches it by its position, (541, 516).
        Attach(new Knob(IBitmap(), 541, 516, 75, kRatio, "RATIO"));
        clean = Attach(new Button(IBitmap(), IRECT(980, 41, 1128, 105), kMode, "CLEAN", 0));
        glue = Attach(new Button(IBitmap(), IRECT(1140, 41, 1288, 105), kMode, "GLUE", 1));
        active = Attach(new Button(IBitmap(), IRECT(77, 814, 295, 872), kActive, "ACTIVE", -1));
        // Drops whatever attaching the controls recorded, so the first TakeChanges of a test
        // returns just that test's edits.
        host.TakeChanges();
    }
    Knob* knob;
    Button *clean, *glue, *active;
};

// In the expected text B is begin, V a value and E end, each followed by the parameter's index: 0
// is the threshold, 9 the mode and 10 ACTIVE. An empty string means that the host hears nothing.
TEST(EditGesture, EachKindOfEditIsOneGesture) {
    const struct {
        const char* name;
        std::function<void(GestureFixture&)> act;
        const char* expected;
    } cases[] = {
        {"drag",
         [](GestureFixture& f) {
             f.g->OnMouseDown(224, 516, Left());
             // Three moves give three values inside a single begin and end, so the host can treat
             // the drag as one edit.
             for (int i = 0; i < 3; ++i) f.g->OnMouseDrag(224, 516, 0, -10, Left());
             f.g->OnMouseUp(224, 516, Left());
         },
         "B0 V0 V0 V0 E0"},
        {"click without drag",
         [](GestureFixture& f) {
             // A press alone must not open a gesture: begin waits for the first change of value,
             // so a plain click leaves no empty gesture behind.
             f.g->OnMouseDown(224, 516, Left());
             f.g->OnMouseUp(224, 516, Left());
         },
         ""},
        {"double-click reset",
         [](GestureFixture& f) {
             f.g->OnMouseDown(224, 516, Left());
             f.g->OnMouseUp(224, 516, Left());
             // The first click records nothing and the double-click event alone performs the
             // reset, hence one gesture and not two.
             f.g->OnMouseDblClick(224, 516, Left());
             f.g->OnMouseUp(224, 516, Left());
         },
         "B0 V0 E0"},
        {"typed value",
         [](GestureFixture& f) {
             // A right press on the face opens the text entry. The gesture comes when Return
             // commits the text, not when the field opens.
             f.g->OnMouseDown(224, 516, Right());
             f.g->OnMouseUp(224, 516, Right());
             f.Type("0");
             f.Key(iplug::igraphics::kVkReturn);
         },
         "B0 V0 E0"},
        {"typed text that does not parse",
         [](GestureFixture& f) {
             f.g->OnMouseDown(224, 630, Left());
             f.g->OnMouseUp(224, 630, Left());
             // Seven is the most the field can hold, so the deletions empty it whatever it showed;
             // here it is the five characters of -30.0.
             for (int i = 0; i < 7; ++i) f.Key(iplug::igraphics::kVkBack);
             f.Type("x");
             f.Key(iplug::igraphics::kVkReturn);
         },
         ""},
        {"radio button",
         [](GestureFixture& f) {
             f.g->OnMouseDown(1200, 70, Left());
             f.g->OnMouseUp(1200, 70, Left());
         },
         "B9 V9 E9"},
        {"toggle double click",
         [](GestureFixture& f) {
             // A toggle acts on the press and again on the double-click event. Each flip is a
             // finished edit of its own, so two whole gestures are expected.
             f.g->OnMouseDown(100, 840, Left());
             f.g->OnMouseUp(100, 840, Left());
             f.g->OnMouseDblClick(100, 840, Left());
             f.g->OnMouseUp(100, 840, Left());
         },
         "B10 V10 E10 B10 V10 E10"},
        {"value set outside any mouse event", [](GestureFixture& f) { f.knob->SetValueToDefault(); }, "B0 V0 E0"},
    };
    for (const auto& c : cases) {
        GestureFixture f;
        // Moves the threshold off its default of -18, so the reset cases have a real change to
        // send.
        f.host.GetParam(kThreshold)->Set(-30.0);
        // Brings the knob to the same value as the parameter. This route records no edit, as the
        // cases that expect an empty string confirm.
        f.g->SetControlValueFromDelegate(kThreshold, f.host.GetParam(kThreshold)->GetNormalized());
        c.act(f);
        EXPECT_EQ(Describe(f.host.TakeChanges()), c.expected) << c.name;
    }
}

TEST(EditGesture, ValuesSentAreTheControlsValuesAndReachTheOtherControlsOfTheParameter) {
    GestureFixture f;
    f.g->OnMouseDown(224, 516, Left());
    // The large knob needs 600 units for its full range, so 15 units up add 0.025 to the default
    // of 0.5 and give 0.525.
    f.g->OnMouseDrag(224, 516, 0, -15, Left());
    f.g->OnMouseUp(224, 516, Left());
    const auto changes = f.host.TakeChanges();
    // An assertion that stops the test, because the next line indexes the list. The three entries
    // are begin, value and end, so the value is at index 1.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_NEAR(changes[1].value, 0.525, 1e-12);
    EXPECT_NEAR(f.host.GetParam(kThreshold)->GetNormalized(), 0.525, 1e-12);

    // The press is not released here: the new mode must already have reached CLEAN, which shares
    // the parameter, while the button is still down.
    f.g->OnMouseDown(1200, 70, Left());
    EXPECT_TRUE(f.glue->IsOn());
    EXPECT_FALSE(f.clean->IsOn());
    // A changed value is not enough. CLEAN must also be marked for redraw, or it would still look
    // lit beside GLUE.
    EXPECT_TRUE(f.clean->IsDirty());
}

// The wheel has no release event, so the end of its gesture comes from time or from another
// action. The fixture's clock, now, is moved by hand, and OnIdle is where the elapsed time is
// noticed.
TEST(EditGesture, AWheelBurstEndsAfterAQuietIntervalOrAnotherAction) {
    GestureFixture f;
    for (int i = 0; i < 3; ++i) {
        f.g->OnMouseWheel(224, 516, IMouseMod(), 1);
        f.now += 0.1;
        f.g->OnIdle();
    }
    EXPECT_EQ(Describe(f.host.TakeChanges()), "B0 V0 V0 V0");
    // The last notch is already 0.1 s old, so with this step the pause is longer than the quiet
    // interval and the next idle call sends the end.
    f.now += iplug::igraphics::IGraphics::kWheelGestureQuietSeconds;
    f.g->OnIdle();
    EXPECT_EQ(Describe(f.host.TakeChanges()), "E0");

    // The pointer moving to another control, or a press, ends a burst at once.
    f.g->OnMouseWheel(224, 516, IMouseMod(), 1);
    f.g->OnMouseOver(100, 840, IMouseMod());
    EXPECT_EQ(Describe(f.host.TakeChanges()), "B0 V0 E0");
    f.g->OnMouseWheel(224, 516, IMouseMod(), -1);
    // The press closes the burst and opens nothing itself, as it has not changed a value yet.
    f.g->OnMouseDown(224, 516, Left());
    EXPECT_EQ(Describe(f.host.TakeChanges()), "B0 V0 E0");
    f.g->OnMouseUp(224, 516, Left());
    // A wheel over another control ends the burst before its own begins.
    f.g->OnMouseWheel(224, 516, IMouseMod(), 1);
    // The expected text fixes the order: E0 comes before B1, so the gestures of two knobs never
    // overlap. OnMouseOut then closes the second burst.
    f.g->OnMouseWheel(541, 516, IMouseMod(), 1);
    f.g->OnMouseOut();
    EXPECT_EQ(Describe(f.host.TakeChanges()), "B0 V0 E0 B1 V1 E1");
}

// ---- Through the CLAP binding ----------------------------------------------------------------------

// The smallest plug-in on the CLAP binding with the editor's parameters.
class GesturePlug : public iplug::IPlugCLAP {
public:
    GesturePlug(const clap_plugin_descriptor_t* desc, const clap_host_t* host) : IPlugCLAP(MakeConfig(), desc, host) {
        DeclareParameters(*this);
    }
    void ProcessBlock(double**, double**, int) override {}

private:
    // Static because it runs as an argument to the base constructor, before the object can be
    // used. DeclareParameters needs the finished base and so waits for the constructor body.
    static iplug::Config MakeConfig() {
        iplug::Config c;
        c.nParams = kNumParams;
        c.channelIOStr = "2-2";
        return c;
    }
};

// A copy of the fields the tests compare, so nothing points into the plug-in's event once Push has
// returned. Gesture events carry no value and store 0.
struct Recorded {
    uint16_t type;
    clap_id param;
    double value;
};

// A minimal CLAP host. The host tables are filled before the plug-in is created, and then init,
// activate and the editor follow in that order. Callbacks find the fixture through host_data, so
// it must stay at one address.
struct ClapFixture {
    ClapFixture() {
        hostParams.rescan = [](const clap_host_t*, clap_param_rescan_flags) {};
        hostParams.clear = [](const clap_host_t*, clap_id, clap_param_clear_flags) {};
        // The CLAP tables hold plain function pointers, so this lambda cannot capture and takes
        // the fixture from host_data instead.
        hostParams.request_flush = [](const clap_host_t* h) {
            ++static_cast<ClapFixture*>(h->host_data)->flushRequests;
        };
        host.host_data = this;
        host.get_extension = [](const clap_host_t* h, const char* id) -> const void* {
            if (!std::strcmp(id, CLAP_EXT_PARAMS)) return &static_cast<ClapFixture*>(h->host_data)->hostParams;
            return nullptr;
        };
        host.request_restart = host.request_process = host.request_callback = [](const clap_host_t*) {};
        plug = new GesturePlug(&desc, &host);
        clap = plug->clapPlugin();
        clap->init(clap);
        clap->activate(clap, 48000, 1, 256);
        g = std::make_unique<IGraphics>(1400, 910);
        g->SetDelegate(plug);
        g->AttachControl(new Knob(IBitmap(), 224, 516, 75, kThreshold, "THRESHOLD"));
        g->SetControlValueFromDelegate(kThreshold, plug->GetParam(kThreshold)->GetNormalized());
        g->AttachControl(new Button(IBitmap(), IRECT(1140, 41, 1288, 105), kMode, "GLUE", 1));
    }
    ~ClapFixture() {
        // The editor goes first because the plug-in is its delegate. After that, destroy releases
        // the plug-in, so plug must not be deleted as well.
        g.reset();
        clap->destroy(clap);
    }

    static bool Push(const clap_output_events_t* list, const clap_event_header_t* e) {
        auto* out = static_cast<std::vector<Recorded>*>(list->ctx);
        if (e->type == CLAP_EVENT_PARAM_VALUE) {
            const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
            out->push_back({e->type, v->param_id, v->value});
        } else {
            // Whatever is not a value event is read as a gesture event; an event of a third kind
            // would need its own branch here.
            const auto* ge = reinterpret_cast<const clap_event_param_gesture_t*>(e);
            out->push_back({e->type, ge->param_id, 0.0});
        }
        // True tells the plug-in that the event was accepted.
        return true;
    }

    // Runs one block of zero frames with no input events: what counts here is the output list,
    // into which the plug-in pushes its waiting edits.
    std::vector<Recorded> Process() {
        std::vector<Recorded> out;
        clap_input_events_t in{
            nullptr, [](const clap_input_events_t*) -> uint32_t { return 0; },
            [](const clap_input_events_t*, uint32_t) -> const clap_event_header_t* { return nullptr; }};
        clap_output_events_t outEvents{&out, Push};
        clap_process_t process{};
        process.frames_count = 0;
        process.in_events = &in;
        process.out_events = &outEvents;
        clap->process(clap, &process);
        return out;
    }

    // The same exchange through the parameter extension, which is how CLAP moves parameter events
    // while the plug-in is not processing.
    std::vector<Recorded> Flush() {
        std::vector<Recorded> out;
        clap_input_events_t in{
            nullptr, [](const clap_input_events_t*) -> uint32_t { return 0; },
            [](const clap_input_events_t*, uint32_t) -> const clap_event_header_t* { return nullptr; }};
        clap_output_events_t outEvents{&out, Push};
        auto* params = static_cast<const clap_plugin_params_t*>(clap->get_extension(clap, CLAP_EXT_PARAMS));
        params->flush(clap, &in, &outEvents);
        return out;
    }

    // Four edits: begin, two values and end. Each move of 30 units out of 600 adds 0.05, taking
    // the knob from 0.5 to 0.55 and then 0.6.
    void Drag() {
        g->OnMouseDown(224, 516, Left());
        g->OnMouseDrag(224, 516, 0, -30, Left());
        g->OnMouseDrag(224, 516, 0, -30, Left());
        g->OnMouseUp(224, 516, Left());
    }

    clap_plugin_descriptor_t desc{CLAP_VERSION, "org.Halvendt.Orvane", "Orvane", "", "", "", "", "", "", nullptr};
    clap_host_t host{CLAP_VERSION, nullptr, "gesture test", "", "", "1.0.0", nullptr, nullptr, nullptr, nullptr};
    clap_host_params_t hostParams{};
    int flushRequests = 0;
    GesturePlug* plug;
    const clap_plugin_t* clap;
    std::unique_ptr<IGraphics> g;
};

TEST(EditGestureToHost, ADragArrivesAsBeginValuesEndInOrder) {
    for (bool processing : {true, false}) {
        ClapFixture f;
        if (processing) f.clap->start_processing(f.clap);
        f.Drag();
        // While processing, the next block collects the edits and no flush is requested. Otherwise
        // the plug-in has to ask, once for each of the four edits.
        EXPECT_EQ(f.flushRequests, processing ? 0 : 4);
        const std::vector<Recorded> events = processing ? f.Process() : f.Flush();
        ASSERT_EQ(events.size(), 4u) << "processing " << processing;
        EXPECT_EQ(events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ(events[1].type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ(events[2].type, CLAP_EVENT_PARAM_VALUE);
        EXPECT_EQ(events[3].type, CLAP_EVENT_PARAM_GESTURE_END);
        for (const auto& e : events) EXPECT_EQ(e.param, static_cast<clap_id>(kThreshold));
        EXPECT_NEAR(events[1].value, 0.55, 1e-12);  // normalised, as the host knows the parameter
        EXPECT_NEAR(events[2].value, 0.6, 1e-12);
        // The threshold runs from -36 to 0, so 0.6 of the way is -36 + 21.6 = -14.4. The plug-in's
        // own parameter must follow the edit, not just the host.
        EXPECT_NEAR(f.plug->GetParam(kThreshold)->Value(), -14.4, 1e-9);
        // A second collection finds nothing: each event is delivered once.
        EXPECT_TRUE((processing ? f.Process() : f.Flush()).empty());
        if (processing) f.clap->stop_processing(f.clap);
    }
}

TEST(EditGestureToHost, SteppedParametersTravelInTheirOwnUnits) {
    ClapFixture f;
    f.g->OnMouseDown(1200, 70, Left());
    f.g->OnMouseUp(1200, 70, Left());
    // Processing was never started in this fixture, so the edits are fetched with Flush.
    const auto events = f.Flush();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].param, static_cast<clap_id>(kMode));
    // Exact equality is intended: the value is the index of the chosen mode, 1 for GLUE.
    EXPECT_EQ(events[1].value, 1.0);
}

}  // namespace
