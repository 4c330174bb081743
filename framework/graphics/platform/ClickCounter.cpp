#include "framework/graphics/platform/ClickCounter.h"

#include <cstdlib>

namespace iplug::igraphics::platform {

int ClickCounter::Press(uint32_t timeMs, int x, int y) {
    const bool isDouble = armed && static_cast<uint32_t>(timeMs - this->timeMs) <= kMaxIntervalMs &&
                          std::abs(x - this->x) <= kMaxDistance && std::abs(y - this->y) <= kMaxDistance;
    if (isDouble) {
        armed = false;
        return 2;
    }
    armed = true;
    this->timeMs = timeMs;
    this->x = x;
    this->y = y;
    return 1;
}

}  // namespace iplug::igraphics::platform
