#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

// The editor keeps its 1400 x 910 design size and changes only its draw scale, so every window size
// the host may choose has that aspect ratio and a scale between the limits.
namespace editor_size {

constexpr int kDesignWidth = 1400;
constexpr int kDesignHeight = 910;
constexpr float kMinScale = 0.65f;
constexpr float kMaxScale = 1.5f;

// The draw scale that fits a window of width x height pixels at the monitor scale, in single precision.
inline float ScaleForWindow(uint32_t width, uint32_t height, float screenScale) {
    const float sx = static_cast<float>(width) / (screenScale * static_cast<float>(kDesignWidth));
    const float sy = static_cast<float>(height) / (screenScale * static_cast<float>(kDesignHeight));
    const float s = sx <= sy ? sx : sy;
    return std::clamp(s, kMinScale, kMaxScale);
}

// The nearest window size of the editor's aspect ratio within the scale limits.
inline void AdjustSize(uint32_t& width, uint32_t& height, float screenScale) {
    const float s = ScaleForWindow(width, height, screenScale);
    width = static_cast<uint32_t>(std::roundf(s * (screenScale * static_cast<float>(kDesignWidth))));
    height = static_cast<uint32_t>(std::roundf(s * (screenScale * static_cast<float>(kDesignHeight))));
}

}  // namespace editor_size
