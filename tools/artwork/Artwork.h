// The editor's three bitmaps, drawn procedurally with fixed seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace orvane_art {

/// 8-bit image with 3 (RGB) or 4 (RGBA, straight alpha) channels.
struct Image8 {
    int w = 0, h = 0, channels = 0;
    std::vector<uint8_t> px;
};

// Pixel geometry shared with the drawing code.
inline constexpr int kBackgroundW = 1556, kBackgroundH = 1011;
inline constexpr int kKnobSize = 1254;
inline constexpr int kAtlasW = 1774, kAtlasH = 887;
inline constexpr int kCellW = 857, kCellH = 235;
inline constexpr int kCellOrigins[4][2] = {{15, 188}, {902, 188}, {15, 478}, {902, 478}};
/// Opaque plate inside each cell, relative to the cell origin: columns [4, 854), rows [2, 232).
inline constexpr int kPlateL = 4, kPlateT = 2, kPlateR = 854, kPlateB = 232;
/// Recessed display window in the background: columns [37, 1510), rows [140, 406).
inline constexpr int kWindowL = 37, kWindowT = 140, kWindowR = 1510, kWindowB = 406;
// Divider groove between the small knobs' values and the bottom buttons (design row 800).
inline constexpr int kDividerRow = 889;
/// Knob disc: centre and radius in continuous pixel coordinates (columns and rows 66 to 1170).
inline constexpr float kDiscCentre = 618.5f, kDiscRadius = 552.5f;
/// Shadow below the disc: offset and outer radius (it ends at row 1190).
inline constexpr float kShadowOffset = 14.f, kShadowRadius = 557.5f;

Image8 MakeBackground();
Image8 MakeKnobFace();
Image8 MakeButtonAtlas();

}  // namespace orvane_art
