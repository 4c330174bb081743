// A window listener that keeps what it was told, in order.
#pragma once

#include "framework/graphics/platform/PlatformWindow.h"

#include <string>
#include <vector>

namespace orvane_test {

// Turns each window callback into one Recorded entry appended to a single vector, so a test can
// check which events came, in what order and with which values. The kind tells which payload was
// filled in; the other members keep their defaults. The query methods only read the vector, while
// tests clear it directly to begin a new phase.
struct Recorded {
    enum class EKind { Down, Up, Move, Wheel, Leave, Key, FocusLost, Exposed } kind;
    iplug::igraphics::platform::PointerEvent pointer{};
    iplug::igraphics::IKeyPress key{};
    int x = 0, y = 0, w = 0, h = 0;  // exposure
};

class RecordingListener final : public iplug::igraphics::platform::WindowListener {
public:
    using Kind = Recorded::EKind;
    std::vector<Recorded> events;

    void OnPointerDown(const iplug::igraphics::platform::PointerEvent& e) override { AddPointer(Kind::Down, e); }
    void OnPointerUp(const iplug::igraphics::platform::PointerEvent& e) override { AddPointer(Kind::Up, e); }
    void OnPointerMove(const iplug::igraphics::platform::PointerEvent& e) override { AddPointer(Kind::Move, e); }
    void OnPointerWheel(const iplug::igraphics::platform::PointerEvent& e) override { AddPointer(Kind::Wheel, e); }
    void OnPointerLeave() override { events.push_back({Kind::Leave}); }
    void OnKey(const iplug::igraphics::IKeyPress& e) override {
        Recorded r{Kind::Key};
        r.key = e;
        events.push_back(r);
    }
    void OnFocusLost() override { events.push_back({Kind::FocusLost}); }
    void OnExpose(int x, int y, int w, int h) override {
        Recorded r{Kind::Exposed};
        r.x = x, r.y = y, r.w = w, r.h = h;
        events.push_back(r);
    }

    size_t Count(Kind kind) const {
        size_t n = 0;
        for (const Recorded& r : events) n += r.kind == kind;
        return n;
    }
    // Searches from the back, so the newest match wins; null if there is none. The result points
    // into the vector, so recording another event or clearing the list can leave it dangling.
    const Recorded* Last(Kind kind) const {
        for (auto r = events.rbegin(); r != events.rend(); ++r)
            if (r->kind == kind) return &*r;
        return nullptr;
    }
    // Returns copies in order of arrival, which stay valid while more events are recorded.
    std::vector<Recorded> Of(Kind kind) const {
        std::vector<Recorded> out;
        for (const Recorded& r : events)
            if (r.kind == kind) out.push_back(r);
        return out;
    }

private:
    void AddPointer(Kind kind, const iplug::igraphics::platform::PointerEvent& e) {
        Recorded r{kind};
        r.pointer = e;
        events.push_back(r);
    }
};

}  // namespace orvane_test
