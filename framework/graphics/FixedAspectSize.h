#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace iplug::igraphics {

// An editor that keeps its design size and changes only its draw scale, so every window size the host
// may choose has that aspect ratio and a scale between the limits. Window sizes are physical pixels:
// design size x draw scale x screen scale. The width decides a size; the height is the width's share
// of the aspect ratio rounded half up, in whole numbers, so a size the policy gives comes back unchanged.
struct FixedAspectSize {
    int designWidth;
    int designHeight;
    float minScale;
    float maxScale;

    // The design size in lowest terms.
    constexpr uint32_t AspectW() const {
        return static_cast<uint32_t>(designWidth / std::gcd(designWidth, designHeight));
    }
    constexpr uint32_t AspectH() const {
        return static_cast<uint32_t>(designHeight / std::gcd(designWidth, designHeight));
    }

    uint32_t HeightForWidth(uint32_t width) const {
        return static_cast<uint32_t>((uint64_t{width} * AspectH() + AspectW() / 2) / AspectW());
    }
    // The widest width whose height fits in the given height.
    uint32_t WidestForHeight(uint32_t height) const {
        return static_cast<uint32_t>((uint64_t{height} * AspectW() + AspectW() / 2 - 1) / AspectH());
    }

    // A screen scale outside [0.25, 8] is taken as 1.
    static float SaneScreenScale(float screenScale) {
        return screenScale >= 0.25f && screenScale <= 8.f ? screenScale : 1.f;
    }
    // Widths of the smallest and largest draw scale on a screen of the given scale.
    uint32_t MinWidth(float screenScale) const {
        return static_cast<uint32_t>(std::ceil(
            static_cast<double>(designWidth) * double{minScale} * double{SaneScreenScale(screenScale)} - 1e-6));
    }
    uint32_t MaxWidth(float screenScale) const {
        return static_cast<uint32_t>(std::floor(
            static_cast<double>(designWidth) * double{maxScale} * double{SaneScreenScale(screenScale)} + 1e-6));
    }

    // The largest size of the aspect ratio inside width x height, within the scale limits.
    // Idempotent: a size it returns is returned unchanged.
    void AdjustSize(uint32_t& width, uint32_t& height, float screenScale) const {
        const uint32_t w =
            std::clamp(std::min(width, WidestForHeight(height)), MinWidth(screenScale), MaxWidth(screenScale));
        width = w;
        height = HeightForWidth(w);
    }

    // The window width of a draw scale on a screen of the given scale, rounded, within the limits.
    uint32_t WidthForScale(float drawScale, float screenScale) const {
        const double w = static_cast<double>(designWidth) * double{drawScale} * double{SaneScreenScale(screenScale)};
        const double clamped = std::clamp(std::round(w), static_cast<double>(MinWidth(screenScale)),
                                          static_cast<double>(MaxWidth(screenScale)));
        return static_cast<uint32_t>(clamped);
    }

    // The draw scale that fills a window of the given width.
    float ScaleForWidth(uint32_t width, float screenScale) const {
        return static_cast<float>(width) / (SaneScreenScale(screenScale) * static_cast<float>(designWidth));
    }
};

}  // namespace iplug::igraphics
