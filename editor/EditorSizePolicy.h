#pragma once
#include "framework/graphics/FixedAspectSize.h"

// The editor keeps its 1400 x 910 design size and changes only its draw scale, between 0.65 and 1.5.
namespace editor_size {

constexpr int kDesignWidth = 1400;
constexpr int kDesignHeight = 910;
constexpr float kMinScale = 0.65f;
constexpr float kMaxScale = 1.5f;
constexpr iplug::igraphics::FixedAspectSize kPolicy{kDesignWidth, kDesignHeight, kMinScale, kMaxScale};
static_assert(kPolicy.AspectW() == 20 && kPolicy.AspectH() == 13);

}  // namespace editor_size
