// Helpers for tests that read a surface's pixel buffer.
#pragma once

#include "framework/graphics/IGraphics.h"

#include <cstdint>

namespace orvane_test {

inline int Alpha(uint32_t p) {
    return static_cast<int>(p >> 24);
}
inline int Red(uint32_t p) {
    return static_cast<int>((p >> 16) & 255u);
}
inline int Green(uint32_t p) {
    return static_cast<int>((p >> 8) & 255u);
}
inline int Blue(uint32_t p) {
    return static_cast<int>(p & 255u);
}

struct InkBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive
    bool Empty() const { return x1 < x0; }
};

/// Bounding box of pixels whose alpha exceeds a threshold.
inline InkBox FindInk(const iplug::igraphics::IGraphics& g, int minAlpha = 0) {
    InkBox b;
    for (int y = 0; y < g.PixelHeight(); ++y)
        for (int x = 0; x < g.PixelWidth(); ++x)
            if (Alpha(g.GetPixel(x, y)) > minAlpha) {
                b.x0 = x < b.x0 ? x : b.x0;
                b.y0 = y < b.y0 ? y : b.y0;
                b.x1 = x > b.x1 ? x : b.x1;
                b.y1 = y > b.y1 ? y : b.y1;
            }
    return b;
}

}  // namespace orvane_test
