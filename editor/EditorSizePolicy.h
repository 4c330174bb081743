#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

// The editor keeps its 1400 x 910 design size and changes only its draw scale, so every window size
// the host may choose has that aspect ratio and a scale between the limits. Window sizes are physical
// pixels: design size x draw scale x screen scale. The width decides a size; the height is the
// width's 13/20 rounded half up, in whole numbers, so a size the policy gives comes back unchanged.
namespace editor_size {

constexpr int kDesignWidth = 1400;
constexpr int kDesignHeight = 910;
constexpr float kMinScale = 0.65f;
constexpr float kMaxScale = 1.5f;
// 1400 : 910 in lowest terms.
constexpr uint32_t kAspectW = 20, kAspectH = 13;

inline uint32_t HeightForWidth(uint32_t width) {
    return static_cast<uint32_t>((uint64_t{width} * kAspectH + kAspectW / 2) / kAspectW);
}

// The widest width whose height fits in the given height.
inline uint32_t WidestForHeight(uint32_t height) {
    return static_cast<uint32_t>((uint64_t{height} * kAspectW + kAspectW / 2 - 1) / kAspectH);
}

// A screen scale outside [0.25, 8] is taken as 1.
inline float SaneScreenScale(float screenScale) {
    return screenScale >= 0.25f && screenScale <= 8.f ? screenScale : 1.f;
}
// Widths of the smallest and largest draw scale on a screen of the given scale.
inline uint32_t MinWidth(float screenScale) {
    return static_cast<uint32_t>(
        std::ceil(static_cast<double>(kDesignWidth) * double{kMinScale} * double{SaneScreenScale(screenScale)} - 1e-6));
}
inline uint32_t MaxWidth(float screenScale) {
    return static_cast<uint32_t>(std::floor(
        static_cast<double>(kDesignWidth) * double{kMaxScale} * double{SaneScreenScale(screenScale)} + 1e-6));
}

// The largest size of the editor's aspect ratio inside width x height, within the scale limits.
// Idempotent: a size it returns is returned unchanged.
inline void AdjustSize(uint32_t& width, uint32_t& height, float screenScale) {
    const uint32_t w =
        std::clamp(std::min(width, WidestForHeight(height)), MinWidth(screenScale), MaxWidth(screenScale));
    width = w;
    height = HeightForWidth(w);
}

// The window width of a draw scale on a screen of the given scale, within the limits.
inline uint32_t WidthForScale(float drawScale, float screenScale) {
    const double w = static_cast<double>(kDesignWidth) * double{drawScale} * double{SaneScreenScale(screenScale)};
    const double clamped = std::clamp(std::round(w), static_cast<double>(MinWidth(screenScale)),
                                      static_cast<double>(MaxWidth(screenScale)));
    return static_cast<uint32_t>(clamped);
}

// The draw scale that fills a window of the given width.
inline float ScaleForWidth(uint32_t width, float screenScale) {
    return static_cast<float>(width) / (SaneScreenScale(screenScale) * static_cast<float>(kDesignWidth));
}

// The draw scale that fits a window of width x height pixels at the screen scale.
inline float ScaleForWindow(uint32_t width, uint32_t height, float screenScale) {
    AdjustSize(width, height, screenScale);
    return ScaleForWidth(width, screenScale);
}

}  // namespace editor_size
