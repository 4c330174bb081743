// Orvane's LV2 editor as an LV2 host shows it: the built UI library loaded with dlopen, its window
// embedded in a top-level window of a private Xvfb server, the host's port values, touch, resize and
// options given as features, and input synthesised through XTest. Its pixels are compared with the
// CLAP plug-in's offscreen editor of the same settings.
#include <gtest/gtest.h>

// Before the X11 headers, whose macros (None, Bool) clash with names of the host kit.
#include "dsp/MeterQueue.h"
#include "orvane_rig.h"
#include "plugin/EditorSnapshot.h"
#include "plugin/LV2Bundle.h"

#include "xvfb_test.h"

#include <dlfcn.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orvane_test;

namespace {

// Large enough for the editor at scale 2, which is 2800 by 1820.
constexpr int kFrameX = 10, kFrameY = 10, kFrameWidth = 2900, kFrameHeight = 1900;

struct Point {
    int x, y;
};
// Design coordinates (scale 1) of what the tests touch, and the meter's and history's areas.
constexpr Point kThresholdKnob{224, 516}, kThresholdValue{224, 633}, kGlueButton{1214, 73}, kDeltaButton{700, 843};
struct Area {
    int x, y, w, h;
};
// These match window pixels only at scale 1.
constexpr Area kNeedleArea{990, 137, 354, 231}, kHistoryArea{56, 137, 914, 231};

uint32_t ParamPort(clap_id id) {
    return orvane::kLV2Layout.Param(id);
}

// What the UI did to the host, in order: port writes and touches.
struct HostEvent {
    enum EKind { kWrite, kTouch } kind;
    uint32_t port;
    float value;  // the value written, or 1 for a grab and 0 for a release
};

// The host's side of one UI instance: the features it offers and what the UI called.
class UiHost {
public:
    // The callbacks get this object as their handle, so it must not move while a UI or plug-in
    // instance uses it.
    UiHost() {
        map.handle = this;
        map.map = [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UiHost*>(h)->Map(uri); };
        resize.handle = this;
        resize.ui_resize = [](LV2UI_Feature_Handle h, int w, int height) {
            auto* self = static_cast<UiHost*>(h);
            // The request is noted before the answer is given, so a test also sees the sizes it
            // refuses.
            self->sizes.push_back({w, height});
            // Nonzero tells the UI that the host did not take the size.
            return self->refuseSizes ? 1 : 0;
        };
        touch.handle = this;
        touch.touch = [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
            static_cast<UiHost*>(h)->events.push_back({HostEvent::kTouch, port, grabbed ? 1.f : 0.f});
        };
    }

    LV2_URID Map(const char* uri) {
        const auto it = std::find(uris.begin(), uris.end(), uri);
        // Ids are the position plus one, since LV2 keeps 0 for "no URID".
        if (it != uris.end()) return static_cast<LV2_URID>(it - uris.begin() + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    static void Write(LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
        auto* self = static_cast<UiHost*>(c);
        // Protocol 0 stands for a single float. Anything else fails the test and returns before
        // the buffer is read as one.
        if (protocol != 0 || size != sizeof(float)) {
            ADD_FAILURE() << "a write that is no control value";
            return;
        }
        self->events.push_back({HostEvent::kWrite, port, *static_cast<const float*>(buffer)});
    }

    // The features for a parent window, with the host's scale when given (0: none).
    const LV2_Feature* const* Features(::Window parent, float hostScale) {
        // Kept in a member because the option below points at it and the UI may read it after this
        // call has returned.
        scale = hostScale;
        options[0] = {LV2_OPTIONS_INSTANCE, 0, Map(LV2_UI__scaleFactor), sizeof scale, Map(LV2_ATOM__Float), &scale};
        // An entry with key 0 ends the option list.
        options[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        featureList = {{LV2_URID__map, &map},
                       {LV2_UI__parent, reinterpret_cast<void*>(parent)},
                       {LV2_UI__resize, &resize},
                       {LV2_UI__touch, &touch}};
        // Added only for a real scale, so that 0 tests a host that offers no options at all.
        if (hostScale > 0.f) featureList.push_back({LV2_OPTIONS__options, options});
        featurePointers.clear();
        // Pointers are taken once the list is complete, because a push_back could move its
        // elements. Calling Features again invalidates the array returned before.
        for (const LV2_Feature& f : featureList) featurePointers.push_back(&f);
        featurePointers.push_back(nullptr);
        return featurePointers.data();
    }

    std::vector<std::string> uris;
    LV2_URID_Map map{};
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
    float scale = 0.f;
    LV2_Options_Option options[2]{};
    std::vector<LV2_Feature> featureList;
    std::vector<const LV2_Feature*> featurePointers;

    std::vector<HostEvent> events;
    std::vector<std::pair<int, int>> sizes;
    bool refuseSizes = false;
};

// The plug-in's audio side as an LV2 host runs it: Orvane.so loaded with dlopen, every port connected,
// a square wave that the defaults compress, and the notify port's atom events collected.
class AudioInstance {
public:
    static constexpr uint32_t kFrames = 512;
    static constexpr uint32_t kNotifyCapacity = 8192;

    // deltaAtActivation: the switch port's value a host restores with a session.
    explicit AudioInstance(UiHost& host, float deltaAtActivation = 0.f) : host(host), delta(deltaAtActivation) {
        // Each early return below leaves instance null, which Ready() reports, and the destructor
        // undoes only the steps that succeeded.
        library = dlopen(ORVANE_LV2_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ADD_FAILURE() << dlerror();
            return;
        }
        const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
        descriptor = entry ? entry(0) : nullptr;
        if (!descriptor) {
            ADD_FAILURE() << "no lv2_descriptor";
            return;
        }
        // This feature entry is local, but the map behind it belongs to the host, which has to
        // outlive this object.
        const LV2_Feature map{LV2_URID__map, &host.map};
        const LV2_Feature* features[] = {&map, nullptr};
        instance = descriptor->instantiate(descriptor, 48000.0, "/nonexistent/Orvane.lv2/", features);
        if (!instance) {
            ADD_FAILURE() << "instantiate failed";
            return;
        }
        const iplug::LV2PortLayout& layout = orvane::kLV2Layout;
        for (uint32_t c = 0; c < 2; ++c) {
            descriptor->connect_port(instance, layout.kFirstAudioInput + c, in[c]);
            descriptor->connect_port(instance, layout.kFirstAudioOutput + c, out[c]);
        }
        for (uint32_t i = 0; i < orvane_test::kNumParams; ++i) {
            controls[i] = static_cast<float>(orvane_test::kParams[i].def);
            // Each port is tied to its element of controls, so a later change to that array
            // reaches the plug-in without another call.
            descriptor->connect_port(instance, layout.Param(i), &controls[i]);
        }
        descriptor->connect_port(instance, layout.Latency(), &latency);
        descriptor->connect_port(instance, layout.Notify(), notify);
        // Connected before activate, so the plug-in can already see the restored switch value when
        // it is activated.
        descriptor->connect_port(instance, layout.EditorSwitch(), &delta);
        descriptor->activate(instance);
    }
    ~AudioInstance() {
        if (instance) {
            // Deactivate, cleanup, then dlclose: the plug-in's code must stay loaded until its
            // last call is over.
            descriptor->deactivate(instance);
            descriptor->cleanup(instance);
        }
        if (library) dlclose(library);
    }
    bool Ready() const { return instance != nullptr; }

    // One run; returns the notify port's events as atoms (header and body).
    std::vector<std::vector<uint8_t>> Run() {
        // A square wave of 100 frames, or 480 Hz at 48 kHz: frames 0 to 49 are -0.5 and 50 to 99
        // are 0.5. The counter runs on across calls, so the wave has no break between runs, and
        // two instances run equally often get identical input.
        for (uint32_t k = 0; k < kFrames; ++k, ++frame) in[0][k] = in[1][k] = (frame / 50) % 2 ? 0.5f : -0.5f;
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(notify);
        // Before a run the port describes free space: a chunk of 8192 - 8 = 8184 bytes. The
        // plug-in must turn it into a sequence, which is checked after the run.
        sequence->atom.type = host.Map(LV2_ATOM__Chunk);
        sequence->atom.size = kNotifyCapacity - sizeof(LV2_Atom);
        descriptor->run(instance, kFrames);
        std::vector<std::vector<uint8_t>> events;
        EXPECT_EQ(sequence->atom.type, host.Map(LV2_ATOM__Sequence));
        LV2_ATOM_SEQUENCE_FOREACH(sequence, e) {
            const auto* atom = reinterpret_cast<const uint8_t*>(&e->body);
            // Copies header and body but not the padding up to the next event, so the size is what
            // a host would pass to port_event.
            events.emplace_back(atom, atom + sizeof(LV2_Atom) + e->body.size);
        }
        return events;
    }

    UiHost& host;
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    float in[2][kFrames] = {}, out[2][kFrames] = {};
    float controls[orvane_test::kNumParams] = {};
    float latency = -1.f, delta;
    alignas(8) uint8_t notify[kNotifyCapacity] = {};
    uint64_t frame = 0;
};

// The editor of a CLAP instance drawn offscreen at a scale, after `prepare` set its parameters.
std::vector<uint32_t> RenderOffscreen(double scale, const std::function<void(Rig&)>& prepare = {}) {
    // A fresh instance for each picture, so settings from an earlier one cannot leak in.
    Rig other;
    if (prepare) prepare(other);
    const auto* snap = other.inst.Ext<orvane_editor_snapshot_t>(ORVANE_EXT_EDITOR_SNAPSHOT);
    std::vector<uint32_t> rgb;
    if (!snap) {
        ADD_FAILURE() << "no snapshot extension";
        return rgb;
    }
    const clap_plugin_t* p = other.inst.Clap();
    EXPECT_TRUE(snap->open(p, scale));
    snap->idle(p, 0.0);
    uint32_t w = 0, h = 0;
    // The first call passes no buffer and only asks for the size; the second fills the buffer made
    // from it.
    snap->render(p, nullptr, 0, &w, &h);
    rgb.resize(static_cast<size_t>(w) * h);
    EXPECT_TRUE(snap->render(p, rgb.data(), static_cast<uint32_t>(rgb.size()), &w, &h));
    snap->close(p);
    // Keeps the 24 colour bits, so the top byte plays no part when the picture is compared with a
    // window's pixels.
    for (uint32_t& v : rgb) v &= 0xffffffu;
    return rgb;
}

// The pixels outside the meter and the history, which show what was processed.
std::vector<uint32_t> Masked(std::vector<uint32_t> rgb, int width) {
    // The areas are blanked by their design coordinates, so the picture must be at scale 1 and
    // reach at least column 1344 and row 368.
    for (const Area& a : {kNeedleArea, kHistoryArea})
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x) rgb[static_cast<size_t>(y) * width + x] = 0;
    return rgb;
}

// Loads the UI library for each test and gives it a top-level window to live in. A test calls
// Open, keeps the UI going with Idle or one of the helpers built on it, and reads results from the
// host's records or from the window's pixels. TearDown closes what a test leaves open.
class LV2EditorTest : public XvfbTest {
public:
    // The screen is larger than the frame, which ends at (2910, 1910), so the pointer has a corner
    // to rest in outside the editor.
    static void SetUpTestSuite() { StartServer("3000x2000x24"); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(XvfbTest::SetUp());
        library = dlopen(ORVANE_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        // The library must offer one UI and then end the list with null.
        EXPECT_EQ(entry(1), nullptr);
        EXPECT_STREQ(descriptor->URI, orvane::kLV2UiUri);
        // Parked outside the frame, so that no control is drawn in its pointer-over state when
        // pixels are compared.
        x->MovePointer(2990, 1990);
        frame = x->MakeTopLevel(kFrameX, kFrameY, kFrameWidth, kFrameHeight);
    }
    void TearDown() override {
        if (!x) return;  // the server never started: SetUp made nothing
        // The UI's window is a child of the frame. Destroying the frame first would take that
        // window away while the UI still uses it.
        Close();
        if (frame) XDestroyWindow(x->GetDisplay(), frame);
        SetDpi(0);
        XvfbTest::TearDown();
        // Unloaded last, after cleanup has made its final call into the library.
        if (library) dlclose(library);
    }

    // Succeeds only when the UI gave an instance, a window and an idle function, since the other
    // helpers use all three. A scale of 0 offers the UI no scale option.
    bool Open(float hostScale = 0.f) {
        LV2UI_Widget widget = nullptr;
        handle = descriptor->instantiate(descriptor, orvane::kLV2PluginUri, "/nonexistent/Orvane.lv2/", UiHost::Write,
                                         &host, &widget, host.Features(frame, hostScale));
        if (!handle) return false;
        // For an X11 UI the widget pointer carries the window's id, not an address.
        child = static_cast<::Window>(reinterpret_cast<uintptr_t>(widget));
        idle = static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
        return child != 0 && idle && idle->idle;
    }
    void Close() {
        if (handle) descriptor->cleanup(handle);
        // Cleared so that a second Close does nothing; TearDown calls it after tests that have
        // closed the editor themselves.
        handle = nullptr;
        child = 0;
    }

    void Idle() {
        // Zero means that the UI wants to go on; another value would say that it has closed.
        EXPECT_EQ(idle->idle(handle), 0);
        pollfd p{ConnectionNumber(x->GetDisplay()), POLLIN, 0};
        // Waits up to 16 ms, or until something arrives on the test's own X connection, which
        // paces the loop at roughly 60 rounds a second without spinning.
        poll(&p, 1, 16);
    }
    // Runs the UI at least once before the first check and gives up after five seconds. Window
    // mapping, drawing and input are asynchronous, so tests wait for a state this way instead of
    // expecting it at once.
    bool IdleUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            Idle();
            if (done()) return true;
        }
        return false;
    }
    // Ten rounds, at most about 160 ms of waiting. Used before checking that something did not
    // happen, so that a late event or redraw still has a chance to show up.
    void IdleSome() {
        for (int i = 0; i < 10; ++i) Idle();
    }

    void SetPort(uint32_t port, float value) { descriptor->port_event(handle, port, sizeof value, 0, &value); }

    std::vector<uint32_t> Pixels(const Area& a) {
        const XWindowAttributes attributes = x->Attributes(child);
        // X refuses to read a window that is not viewable. The empty result differs from a real
        // picture, so a waiting caller simply tries again.
        if (attributes.map_state != IsViewable) return {};
        return x->ReadRgb(child, a.x, a.y, a.w, a.h);
    }
    std::vector<uint32_t> Pixels() {
        const XWindowAttributes a = x->Attributes(child);
        return Pixels({0, 0, a.width, a.height});
    }
    bool Shows(const std::vector<uint32_t>& expected, bool masked = false) {
        // Polls because the window is drawn some time after the change that caused it; the picture
        // only has to match once within the time limit.
        return IdleUntil([&] {
            const std::vector<uint32_t> seen = Pixels();
            return masked ? Masked(seen, 1400) == Masked(expected, 1400) : seen == expected;
        });
    }

    // Adds the frame's origin to a design point, so it holds at scale 1: the threshold knob at
    // (224, 516) is screen position (234, 526).
    void PointerTo(Point at) { x->MovePointer(kFrameX + at.x, kFrameY + at.y); }
    void ParkPointer() { x->MovePointer(2990, 1990); }

    // A test notes the length of the record before an action and gets just the events that
    // followed.
    std::vector<HostEvent> EventsSince(size_t mark) const {
        return {host.events.begin() + static_cast<std::ptrdiff_t>(mark), host.events.end()};
    }

    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    UiHost host;
    ::Window frame = 0, child = 0;
    LV2UI_Handle handle = nullptr;
};

// A host that offers no parent window, asks for another plug-in's UI or gives no write function
// gets no instance, and a UI that is there takes odd port events without harm.
TEST_F(LV2EditorTest, RefusesWhatItCannotShowAndIgnoresOddEvents) {
    struct Case {
        const char* name;
        const char* pluginUri;
        bool parent, writer;
    };
    for (const Case& c :
         {Case{"no parent", orvane::kLV2PluginUri, false, true}, Case{"another plug-in", "urn:another", true, true},
          Case{"no write function", orvane::kLV2PluginUri, true, false}}) {
        LV2UI_Widget widget = nullptr;
        const LV2_Feature* const* features = host.Features(c.parent ? frame : 0, 0.f);
        // Features lists a parent in each case, so for the host without one the entry is removed
        // here and not merely set to 0.
        std::vector<const LV2_Feature*> kept;
        for (int i = 0; features[i]; ++i)
            if (c.parent || std::strcmp(features[i]->URI, LV2_UI__parent) != 0) kept.push_back(features[i]);
        kept.push_back(nullptr);
        // The support pointer and the remaining features are valid, so each refusal comes from the
        // one thing its case leaves out.
        EXPECT_EQ(descriptor->instantiate(descriptor, c.pluginUri, "/nonexistent/", c.writer ? UiHost::Write : nullptr,
                                          &host, &widget, kept.data()),
                  nullptr)
            << c.name;
    }

    ASSERT_TRUE(Open());
    const uint32_t notify = orvane::kLV2Layout.Notify();
    const uint8_t bytes[64] = {};
    descriptor->port_event(handle, ParamPort(orvane_test::kRatio), 2, 0, bytes);          // not a float
    descriptor->port_event(handle, ParamPort(orvane_test::kRatio), 4, 0, nullptr);        // no value
    descriptor->port_event(handle, 9999, 4, 0, bytes);                                    // no such port
    descriptor->port_event(handle, notify, 4, host.Map(LV2_ATOM__eventTransfer), bytes);  // shorter than an atom
    // A meter message whose header claims more than was handed over.
    LV2_Atom huge{1u << 30, host.Map((std::string(orvane::kLV2PluginUri) + iplug::kLV2EditorMessageSuffix).c_str())};
    // The header claims 1 << 30 bytes of body while only the 8 bytes of the header itself are
    // handed over. The size argument, not the header, says how much may be read.
    descriptor->port_event(handle, notify, sizeof huge, host.Map(LV2_ATOM__eventTransfer), &huge);
    // After all of these events the editor still looks exactly like one with default settings.
    EXPECT_TRUE(Shows(RenderOffscreen(1.0)));
    EXPECT_TRUE(host.events.empty());
}

// The scale comes from the screen's Xft.dpi, with 96 as 1, unless the host names one. The last two
// cases show the host's value winning in both directions: 2 on a 96 dpi screen gives 2800 by 1820,
// and 1 on a 192 dpi screen gives 1400 by 910.
TEST_F(LV2EditorTest, ReportsItsSizeForTheScreenScale) {
    struct Case {
        int dpi;
        float hostScale;
        int width, height;
    };
    for (const Case& c :
         {Case{96, 0.f, 1400, 910}, Case{192, 0.f, 2800, 1820}, Case{96, 2.f, 2800, 1820}, Case{192, 1.f, 1400, 910}}) {
        SCOPED_TRACE("Xft.dpi " + std::to_string(c.dpi) + ", host scale " + std::to_string(c.hostScale));
        SetDpi(c.dpi);
        // The host object is shared by the cases, so sizes from the case before are dropped.
        host.sizes.clear();
        ASSERT_TRUE(Open(c.hostScale));
        ASSERT_FALSE(host.sizes.empty());
        // The last request counts, should the UI ask more than once while it opens.
        EXPECT_EQ(host.sizes.back(), std::make_pair(c.width, c.height));
        ASSERT_TRUE(IdleUntil([&] { return x->Attributes(child).map_state == IsViewable; }));
        const XWindowAttributes a = x->Attributes(child);
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        // The next case needs a new instance, opened under its own dpi and host scale.
        Close();
    }
}

TEST_F(LV2EditorTest, HostResizesTakeTheEditorsAspectRatio) {
    SetDpi(96);
    ASSERT_TRUE(Open());
    // This is the UI's own resize function, which the host calls. It is the opposite direction of
    // the resize feature that UiHost offers.
    const auto* resize = static_cast<const LV2UI_Resize*>(descriptor->extension_data(LV2_UI__resize));
    ASSERT_NE(resize, nullptr);
    struct Case {
        int w, h, expectedW, expectedH;
    };
    // The editor fits 1400:910 into the offered box. 1000 by 800 is limited by its width (1000 *
    // 910 / 1400 = 650), 1400 by 600 by its height (600 * 1400 / 910 = 923). 700 by 300 is raised
    // to the smallest size, 65 percent, and 3000 by 3000 lowered to the largest, 150 percent.
    for (const Case& c : {Case{1000, 800, 1000, 650}, Case{1400, 600, 923, 600}, Case{700, 300, 910, 592},
                          Case{3000, 3000, 2100, 1365}, Case{1000, 650, 1000, 650}}) {
        host.sizes.clear();
        EXPECT_EQ(resize->ui_resize(handle, c.w, c.h), 0);
        // When the size taken differs from the one offered, the host is told once. An exact fit is
        // not reported back, so host and UI do not keep answering each other.
        const std::vector<std::pair<int, int>> told{{c.expectedW, c.expectedH}};
        if (c.w != c.expectedW || c.h != c.expectedH)
            EXPECT_EQ(host.sizes, told) << c.w << "x" << c.h;
        else
            EXPECT_TRUE(host.sizes.empty());
        // ui_resize may return before the X server has applied the new size, so the window is
        // polled.
        EXPECT_TRUE(IdleUntil([&] {
            const XWindowAttributes a = x->Attributes(child);
            return a.width == c.expectedW && a.height == c.expectedH;
        })) << c.w
            << "x" << c.h;
    }
}

// The grip asks the host for a size through ui:resize; the editor takes it once the host agrees.
TEST_F(LV2EditorTest, GripAsksTheHostForASize) {
    SetDpi(96);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));
    const auto drag = [&](Point from) {
        PointerTo(from);
        // Apart in time from the drag before, so that it is no double click (which restores the size).
        x->Button(1, true, 600);
        // Ten steps of 20 by 13, which is the ratio 1400:910, so the pointer moves along the
        // window's diagonal by 200 by 130 in total.
        for (int step = 1; step <= 10; ++step) {
            PointerTo({from.x + 20 * step, from.y + 13 * step});
            // Lets the editor handle each movement, as it would during a real drag, rather than
            // one jump at the end.
            Idle();
        }
        x->Button(1, false);
        ParkPointer();
    };
    // The refusal comes first, while the editor still has its opening size to compare with.
    host.refuseSizes = true;
    host.sizes.clear();
    drag({1392, 902});
    // Waits for the request itself; without it an unchanged width would prove nothing.
    ASSERT_TRUE(IdleUntil([&] { return !host.sizes.empty(); }));
    IdleSome();
    EXPECT_EQ(x->Attributes(child).width, 1400) << "refused, the size stays";

    host.refuseSizes = false;
    host.sizes.clear();
    drag({1392, 902});
    ASSERT_TRUE(IdleUntil([&] { return !host.sizes.empty() && x->Attributes(child).width > 1400; }));
    IdleSome();
    const auto [w, h] = host.sizes.back();
    // Both sides are rounded to whole pixels, so the ratio may be off by a little.
    EXPECT_NEAR(static_cast<double>(w) / h, 1400.0 / 910.0, 2.0 / 910.0) << "aspect kept";
    const XWindowAttributes a = x->Attributes(child);
    // The window has the size the host last agreed to, not one from an earlier step of the drag.
    EXPECT_EQ(a.width, w);
    EXPECT_EQ(a.height, h);
}

// Port events from the host must lead to the same picture as the same settings made in a CLAP
// instance, pixel for pixel.
TEST_F(LV2EditorTest, HostPortValuesMoveTheControls) {
    SetDpi(96);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0))) << "the defaults, as the CLAP editor draws them";
    SetPort(ParamPort(orvane_test::kThreshold), -28.f);
    SetPort(ParamPort(orvane_test::kRatio), 3.f);
    SetPort(ParamPort(orvane_test::kMode), 1.f);
    SetPort(ParamPort(orvane_test::kLevelMatch), 1.f);
    // Level match is the last of the four changes. The picture is compared only after them all, so
    // it also shows that they do not disturb one another.
    EXPECT_TRUE(Shows(RenderOffscreen(1.0, [](Rig& r) {
        r.Set(orvane_test::kThreshold, HostValue(orvane_test::kThreshold, -28));
        r.Set(orvane_test::kRatio, HostValue(orvane_test::kRatio, 3));
        r.Set(orvane_test::kMode, 1);
        r.Set(orvane_test::kLevelMatch, 1);
    })));
    // Values outside the ports' use change nothing and reach no control.
    SetPort(orvane::kLV2Layout.Latency(), 5.f);
    // A NaN compares false with each bound, so a range check alone would not turn it away.
    const float nan = std::nanf("");
    SetPort(ParamPort(orvane_test::kRatio), nan);
    IdleSome();
    // Writing a received value back would let host and UI answer each other without end, and a
    // host could record it as automation.
    EXPECT_TRUE(host.events.empty()) << "the host's own values are not written back";
}

// A host groups an edit by its touch: a grab, the writes, then a release, all on one port. The
// test checks that order for a drag, a switch and a typed value.
TEST_F(LV2EditorTest, EditsReachThePortsInsideATouch) {
    SetDpi(96);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Shows(RenderOffscreen(1.0)));

    // A knob drag: one touch around rising values.
    size_t mark = host.events.size();
    PointerTo(kThresholdKnob);
    x->Button(1, true);
    // Moves the pointer up by 60 pixels in six steps, which raises the value.
    for (int step = 1; step <= 6; ++step) {
        PointerTo({kThresholdKnob.x, kThresholdKnob.y - 10 * step});
        Idle();
    }
    x->Button(1, false);
    ParkPointer();
    // The release is the last event of a drag, so once it has arrived the record is complete.
    ASSERT_TRUE(IdleUntil([&] {
        return !host.events.empty() && host.events.back().kind == HostEvent::kTouch && host.events.back().value == 0.f;
    }));
    std::vector<HostEvent> drag = EventsSince(mark);
    // At least a grab, one write and a release; the loop below relies on the first and last being
    // touches.
    ASSERT_GE(drag.size(), 3u);
    const uint32_t thresholdPort = ParamPort(orvane_test::kThreshold);
    EXPECT_EQ(drag.front().kind, HostEvent::kTouch);
    EXPECT_EQ(drag.front().value, 1.f);
    // The threshold's default, where the drag starts.
    float last = -18.f;
    // Leaves out the first and last events, which are the touches. Equal neighbours are allowed,
    // because a small movement need not change the value.
    for (size_t i = 1; i + 1 < drag.size(); ++i) {
        EXPECT_EQ(drag[i].kind, HostEvent::kWrite);
        EXPECT_GE(drag[i].value, last) << "the drag only raises the threshold";
        last = drag[i].value;
    }
    for (const HostEvent& e : drag) EXPECT_EQ(e.port, thresholdPort);
    // Without this the loop would also pass if each write repeated the starting value.
    EXPECT_GT(last, -18.f);
    EXPECT_LE(last, 0.f);

    // A switch: GLUE, as one touch around the value.
    mark = host.events.size();
    PointerTo(kGlueButton);
    x->Click(1, 500);
    ParkPointer();
    ASSERT_TRUE(IdleUntil([&] { return host.events.size() >= mark + 3; }));
    // Gives a surplus fourth event time to arrive before the count is checked for exactly three.
    IdleSome();
    drag = EventsSince(mark);
    const uint32_t modePort = ParamPort(orvane_test::kMode);
    ASSERT_EQ(drag.size(), 3u);
    EXPECT_TRUE(drag[0].kind == HostEvent::kTouch && drag[0].port == modePort && drag[0].value == 1.f);
    EXPECT_TRUE(drag[1].kind == HostEvent::kWrite && drag[1].port == modePort && drag[1].value == 1.f);
    EXPECT_TRUE(drag[2].kind == HostEvent::kTouch && drag[2].port == modePort && drag[2].value == 0.f);

    // A typed value: -24 into the threshold's entry.
    mark = host.events.size();
    PointerTo(kThresholdValue);
    x->Click(1, 500);
    ParkPointer();
    // Keys go to the window that has the focus. Typed before the editor has taken it, they would
    // be lost.
    ASSERT_TRUE(IdleUntil([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x->GetDisplay(), &focus, &revert);
        return focus == child;
    }));
    // More deletions than the shown text needs, so the entry is empty whatever its format.
    for (int i = 0; i < 12; ++i) x->Type(XK_BackSpace);
    for (KeySym k : {XK_minus, XK_2, XK_4, XK_Return}) x->Type(k);
    // Searches all events since the mark, because the release may already have followed the write
    // in the same round.
    ASSERT_TRUE(IdleUntil([&] {
        for (const HostEvent& e : EventsSince(mark))
            if (e.kind == HostEvent::kWrite && e.port == thresholdPort && e.value == -24.f) return true;
        return false;
    }));
    IdleSome();
    drag = EventsSince(mark);
    ASSERT_GE(drag.size(), 3u);
    EXPECT_TRUE(drag.front().kind == HostEvent::kTouch && drag.front().value == 1.f);
    EXPECT_TRUE(drag.back().kind == HostEvent::kTouch && drag.back().value == 0.f);
    // The write just before the release is the value the host is left with.
    EXPECT_EQ(drag[drag.size() - 2].value, -24.f);
    for (const HostEvent& e : drag) EXPECT_EQ(e.port, thresholdPort);

    // The picture combines the typed threshold with the switch from the step before; the value
    // from the first drag has been replaced.
    EXPECT_TRUE(Shows(RenderOffscreen(1.0, [](Rig& r) {
        r.Set(orvane_test::kThreshold, HostValue(orvane_test::kThreshold, -24));
        r.Set(orvane_test::kMode, 1);
    })));
}

TEST_F(LV2EditorTest, DeltaHeldReachesItsPort) {
    SetDpi(96);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(IdleUntil([&] { return x->Attributes(child).map_state == IsViewable; }));
    // No window manager: the focus a click gives the editor's window is given here.
    XSetInputFocus(x->GetDisplay(), child, RevertToPointerRoot, CurrentTime);
    // Waits until the server has handled the focus change, so the press that follows meets an
    // editor that already has it.
    XSync(x->GetDisplay(), False);
    const uint32_t deltaPort = orvane::kLV2Layout.EditorSwitch();
    // The newest value written to the Delta port, found by searching backwards, or -1 if there has
    // been none.
    const auto lastDelta = [&]() -> float {
        for (auto e = host.events.rbegin(); e != host.events.rend(); ++e)
            if (e->port == deltaPort) return e->value;
        return -1.f;
    };
    PointerTo(kDeltaButton);
    x->Button(1, true);
    ASSERT_TRUE(IdleUntil([&] { return lastDelta() == 1.f; }));
    // Keeps the UI running with the button down, so a release that came by itself would be
    // noticed.
    IdleSome();
    EXPECT_EQ(lastDelta(), 1.f) << "held while the button is";
    x->Button(1, false);
    ParkPointer();
    ASSERT_TRUE(IdleUntil([&] { return lastDelta() == 0.f; }));
    // Delta is written without a grab or release, so the host does not take it for a parameter
    // edit.
    for (const HostEvent& e : host.events) EXPECT_EQ(e.kind, HostEvent::kWrite) << "Delta is no automation";

    // Closed while held, the editor releases it.
    PointerTo(kDeltaButton);
    x->Button(1, true);
    ASSERT_TRUE(IdleUntil([&] { return lastDelta() == 1.f; }));
    // Closed before the button is let go, so the final 0 can only come from the editor's cleanup.
    // The other order would let an ordinary release hide a stuck Delta.
    Close();
    // Resets the button on the X server, where it would otherwise stay pressed.
    x->Button(1, false);
    EXPECT_EQ(lastDelta(), 0.f);
}

// The audio side writes a meter record on its notify port for every 10 ms it processes, and Delta
// follows its port only when the port moves.
TEST(LV2PluginTest, NotifyCarriesMeterRecordsAndDeltaFollowsItsPort) {
    UiHost host;
    const LV2_URID messageType =
        host.Map((std::string(orvane::kLV2PluginUri) + iplug::kLV2EditorMessageSuffix).c_str());
    // Held in a saved session: where the port starts at activation, not a press.
    AudioInstance audio(host, 1.f), reference(host);
    // The reference has its switch at 0 and gets the same input run for run, so its output is what
    // the plug-in plays without Delta.
    ASSERT_TRUE(audio.Ready() && reference.Ready());
    uint64_t lastIndex = 0;
    size_t records = 0;
    double largestReduction = 0.0;
    // Compares the left channel sample for sample; both inputs carry the same wave.
    const auto sameOutput = [&] {
        return std::equal(std::begin(audio.out[0]), std::end(audio.out[0]), std::begin(reference.out[0]));
    };
    for (int run = 0; run < 20; ++run) {
        for (const std::vector<uint8_t>& event : audio.Run()) {
            const auto* atom = reinterpret_cast<const LV2_Atom*>(event.data());
            ASSERT_EQ(atom->type, messageType);
            // Fatal, because the copy below reads a whole record from the event.
            ASSERT_EQ(atom->size, sizeof(orvane::MeterSnapshot));
            orvane::MeterSnapshot record;
            // Copied out, because bytes in a vector are not a MeterSnapshot object that could be
            // read in place.
            std::memcpy(&record, atom + 1, sizeof record);
            // The first record has no predecessor. After it, each must be 480 samples on, which is
            // 10 ms at 48 kHz, even though runs of 512 frames do not line up with that.
            if (records > 0) {
                EXPECT_EQ(record.sampleIndex, lastIndex + 480);
            }
            lastIndex = record.sampleIndex;
            largestReduction = std::max(largestReduction, record.gainReductionDb);
            ++records;
        }
        reference.Run();
        EXPECT_TRUE(sameOutput()) << "a held port restored with a session is no press, run " << run;
    }
    // Whole-number division from left to right: 20 * 512 = 10240 samples, and 10240 / 480 gives 21
    // complete records.
    EXPECT_EQ(records, 20u * 512 / 480);
    EXPECT_GT(largestReduction, 6.0) << "the square wave is compressed";
    // The variable starts at -1, so 0 shows that the plug-in wrote the port.
    EXPECT_EQ(audio.latency, 0.f);

    // Released, then pressed: the removed part plays.
    audio.delta = 0.f;
    // A run with the port at 0 is needed for the plug-in to see the release; only then is the next
    // 1 a change.
    audio.Run();
    reference.Run();
    EXPECT_TRUE(sameOutput());
    audio.delta = 1.f;
    // Only the last run's output is compared. Four runs, about 43 ms, give the switch time to take
    // effect.
    for (int run = 0; run < 4; ++run) {
        audio.Run();
        reference.Run();
    }
    EXPECT_FALSE(sameOutput());

    // Pressed after activation but before the first run (a host that runs only while its transport
    // plays): the removed part plays from the first run.
    AudioInstance early(host), earlyReference(host);
    ASSERT_TRUE(early.Ready() && earlyReference.Ready());
    // Set after activation, which saw 0, so the first run already finds a changed port. This is
    // what sets it apart from the restored session above.
    early.delta = 1.f;
    for (int run = 0; run < 4; ++run) {
        early.Run();
        earlyReference.Run();
    }
    EXPECT_FALSE(std::equal(std::begin(early.out[0]), std::end(early.out[0]), std::begin(earlyReference.out[0])));
}

TEST_F(LV2EditorTest, MeterEventsMoveTheNeedleAndTheHistory) {
    SetDpi(96);
    ASSERT_TRUE(Open());
    const std::vector<uint32_t> rest = RenderOffscreen(1.0);
    ASSERT_TRUE(Shows(rest));
    // Taken once the editor shows its resting picture, so later differences come from the messages
    // and not from a window still being drawn.
    const std::vector<uint32_t> needleAtRest = Pixels(kNeedleArea), historyEmpty = Pixels(kHistoryArea);

    // Messages of another type, or cut short, are not meters.
    const LV2_URID transfer = host.Map(LV2_ATOM__eventTransfer);
    // An atom header with the record right behind it, laid out as on the notify port.
    struct Message {
        LV2_Atom atom;
        orvane::MeterSnapshot record;
    };
    // A complete record under the wrong type, so only the type can be the reason to ignore it.
    Message wrongType{{sizeof(orvane::MeterSnapshot), host.Map(LV2_ATOM__Chunk)}, {1, 480, 3, 1, 48000, 1, 20}};
    descriptor->port_event(handle, orvane::kLV2Layout.Notify(), sizeof wrongType, transfer, &wrongType);
    Message cut{{sizeof(orvane::MeterSnapshot),
                 host.Map((std::string(orvane::kLV2PluginUri) + iplug::kLV2EditorMessageSuffix).c_str())},
                {1, 480, 3, 1, 48000, 1, 20}};
    // The type is right and the header promises a whole record, but only 8 bytes of it are handed
    // over.
    descriptor->port_event(handle, orvane::kLV2Layout.Notify(), sizeof(LV2_Atom) + 8, transfer, &cut);
    // Time for a wrongly accepted message to move the needle before the areas are compared.
    IdleSome();
    EXPECT_EQ(Pixels(kNeedleArea), needleAtRest);
    EXPECT_EQ(Pixels(kHistoryArea), historyEmpty);

    // The audio side's notify events, handed over as a host does (atom:eventTransfer).
    AudioInstance audio(host);
    ASSERT_TRUE(audio.Ready());
    // Each round processes another 512 frames and passes the resulting records on, so the meter
    // keeps moving until both areas differ from rest.
    ASSERT_TRUE(IdleUntil([&] {
        for (const std::vector<uint8_t>& event : audio.Run())
            descriptor->port_event(handle, orvane::kLV2Layout.Notify(), static_cast<uint32_t>(event.size()), transfer,
                                   event.data());
        return Pixels(kNeedleArea) != needleAtRest && Pixels(kHistoryArea) != historyEmpty;
    })) << "the needle and the history show the records";
    // With the two areas blanked on both sides, the remaining pixels must equal the resting
    // picture.
    EXPECT_EQ(Masked(Pixels(), 1400), Masked(rest, 1400)) << "nothing else moved";
    // Meter messages go one way and must not cause writes or touches.
    EXPECT_TRUE(host.events.empty());
}

}  // namespace
