#include "framework/graphics/platform/ClickCounter.h"

#include <cstdlib>

namespace iplug::igraphics::platform {

int ClickCounter::Press(uint32_t timeMs, int x, int y) {
    const bool isDouble = armed_ && static_cast<uint32_t>(timeMs - timeMs_) <= kMaxIntervalMs &&
                          std::abs(x - x_) <= kMaxDistance && std::abs(y - y_) <= kMaxDistance;
    if (isDouble) {
        armed_ = false;
        return 2;
    }
    armed_ = true;
    timeMs_ = timeMs;
    x_ = x;
    y_ = y;
    return 1;
}

}  // namespace iplug::igraphics::platform
