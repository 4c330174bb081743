// Tells single from double clicks of one button: a second press soon after the first and near it is a
// double click; a third press starts over, so quick triple presses give single, double, single.
#pragma once

#include <cstdint>

namespace iplug::igraphics::platform {

class ClickCounter {
public:
    static constexpr uint32_t kMaxIntervalMs = 400;
    static constexpr int kMaxDistance = 4;  // pixels along each axis

    // timeMs is the window system's event clock, which may wrap around.
    // Returns 1 for a single press, 2 for the second press of a double click.
    int Press(uint32_t timeMs, int x, int y);
    // Another button or a lost pointer ends the pending click.
    void Reset() { armed = false; }

private:
    bool armed = false;
    uint32_t timeMs = 0;
    int x = 0, y = 0;
};

}  // namespace iplug::igraphics::platform
