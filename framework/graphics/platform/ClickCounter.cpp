/*
 * Matches each press against the pending one, which a double click uses up and a single press
 * replaces.
 */
#include "framework/graphics/platform/ClickCounter.h"

#include <cstdlib>

namespace iplug::igraphics::platform {

int ClickCounter::Press(uint32_t nowMs, int pressX, int pressY) {
    // Unsigned subtraction survives clock wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const bool isDouble = armed && static_cast<uint32_t>(nowMs - timeMs) <= kMaxIntervalMs &&
                          std::abs(pressX - x) <= kMaxDistance && std::abs(pressY - y) <= kMaxDistance;
    if (isDouble) {
        armed = false;
        return 2;
    }
    armed = true;
    timeMs = nowMs;
    x = pressX;
    y = pressY;
    return 1;
}

}  // namespace iplug::igraphics::platform
