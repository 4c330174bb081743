// Background: a worn dark metal plate with rust, chipped coating, scratches and pitting, a
// recessed black display window and a divider groove above the bottom strip.
#include "Artwork.h"
#include "Procedural.h"

#include <cmath>
#include <vector>

namespace orvane_art {

namespace {

constexpr int kW = kBackgroundW, kH = kBackgroundH;
constexpr float kUnit = 1400.f / kW;  // design units per pixel (0.9)

// Screw centres of the panel in pixels (the screws themselves are drawn by the editor).
constexpr float kScrews[4][2] = {{44.f / kUnit, 50.f / kUnit},
                                 {1352.f / kUnit, 50.f / kUnit},
                                 {44.f / kUnit, 860.f / kUnit},
                                 {1352.f / kUnit, 860.f / kUnit}};

float WindowSdf(float x, float y) {
    return RoundRectSdf(x, y, static_cast<float>(kWindowL), static_cast<float>(kWindowT), static_cast<float>(kWindowR),
                        static_cast<float>(kWindowB), 18.f);
}

/// Scratches and pits stamped into a relief map: positive is a bright scratch, negative a dark one.
std::vector<float> MakeRelief() {
    std::vector<float> relief(static_cast<size_t>(kW) * kH, 0.f);
    Rng rng(0x0BAC6201u);
    auto stampSegment = [&](float ax, float ay, float bx, float by, float width, float amount) {
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - width - 2.f)));
        const int x1 = std::min(kW - 1, static_cast<int>(std::ceil(std::max(ax, bx) + width + 2.f)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - width - 2.f)));
        const int y1 = std::min(kH - 1, static_cast<int>(std::ceil(std::max(ay, by) + width + 2.f)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float t;
                const float d = SegmentDistance(x + 0.5f, y + 0.5f, ax, ay, bx, by, &t);
                const float taper = std::sin(3.14159265f * t);
                const float core = 1.f - Smooth(0.f, width, d);
                // Light on the groove's lit flank, dark just below it.
                const float below =
                    1.f - Smooth(0.f, width * 1.4f, SegmentDistance(x + 0.5f, y - 0.7f, ax, ay, bx, by));
                relief[static_cast<size_t>(y) * kW + x] += amount * taper * (core - 0.55f * below * (1.f - core));
            }
    };
    for (int i = 0; i < 420; ++i) {
        const float x = rng.Range(0.f, kW), y = rng.Range(0.f, kH);
        const bool straight = rng.Uniform() < 0.72f;
        const float angle = straight ? rng.Range(-0.22f, 0.22f) : rng.Range(0.f, 3.14159265f);
        const float len = straight ? rng.Range(20.f, 240.f) : rng.Range(8.f, 70.f);
        const float width = rng.Range(0.6f, 1.5f);
        const float amount = rng.Range(0.05f, 0.16f);
        stampSegment(x, y, x + len * std::cos(angle), y + len * std::sin(angle), width, amount);
    }
    // Pitting: small dark craters with a lit lower rim.
    for (int i = 0; i < 900; ++i) {
        const float cx = rng.Range(0.f, kW), cy = rng.Range(0.f, kH);
        const float r = rng.Range(0.7f, 2.6f);
        const float depth = rng.Range(0.05f, 0.16f);
        for (int y = std::max(0, static_cast<int>(cy - r - 2)); y <= std::min(kH - 1, static_cast<int>(cy + r + 2));
             ++y)
            for (int x = std::max(0, static_cast<int>(cx - r - 2)); x <= std::min(kW - 1, static_cast<int>(cx + r + 2));
                 ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float pit = 1.f - Smooth(r * 0.6f, r, d);
                const float rim = (1.f - Smooth(r, r + 1.2f, d)) * Smooth(r * 0.6f, r, d) * Clamp01(dy / (d + 1e-3f));
                relief[static_cast<size_t>(y) * kW + x] += -depth * pit + 0.5f * depth * rim;
            }
    }
    return relief;
}

}  // namespace

Image8 MakeBackground() {
    const std::vector<float> relief = MakeRelief();
    Image8 img;
    img.w = kW;
    img.h = kH;
    img.channels = 3;
    img.px.resize(static_cast<size_t>(kW) * kH * 3);

    const RGB metalDark = Hex(0x1b1a17), metalLight = Hex(0x443e36);
    const RGB bare = Hex(0x8c877c);
    const RGB rustDark = Hex(0x351f13), rustMid = Hex(0x6e3a1c), rustBright = Hex(0x9a5a2b);
    const RGB windowCol = Hex(0x0a0c0b);

    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float ed = std::min(std::min(px, py), std::min(kW - px, kH - py));

            // Base metal: broad mottling, medium blotches, horizontal brushing and fine grain.
            const float mottle = Fbm(px / 340.f, py / 340.f, 5, 11u);
            const float blotch = Fbm(px / 70.f, py / 70.f, 4, 23u);
            const float brush = 0.65f * Fbm(px / 300.f, py / 2.0f, 3, 37u) + 0.35f * Fbm(px / 45.f, py / 0.9f, 2, 39u);
            const float grain = Hash01(x, y, 41u) - 0.5f;
            RGB c = Mix(metalDark, metalLight, Clamp01(0.5f + 0.42f * mottle + 0.18f * blotch));
            c = c * (1.f + 0.13f * brush + 0.04f * grain);
            // Rubbed, slightly polished zones.
            c = c * (1.f + 0.22f * Smooth(0.1f, 0.65f, Fbm(px / 280.f + 7.f, py / 200.f, 3, 43u)));

            // Darker oily stains.
            const float stain = Smooth(0.22f, 0.62f, Fbm(px / 150.f + 31.f, py / 150.f, 4, 53u));
            c = c * (1.f - 0.28f * stain);

            // Scratches and pits.
            const float rel = relief[static_cast<size_t>(y) * kW + x];
            c = c * (1.f + 1.6f * rel);

            // Rust: more towards the edges, around the screws and running down from them.
            const float edgePatch = Smooth(-0.25f, 0.35f, Fbm(px / 170.f, py / 170.f, 3, 67u));
            float bias = 0.42f * Smooth(120.f, 0.f, ed) * (0.25f + 0.75f * edgePatch);
            for (const auto& s : kScrews) {
                const float dx = px - s[0], dy = py - s[1];
                const float d = std::sqrt(dx * dx + dy * dy);
                bias += 0.45f * Smooth(85.f, 30.f, d);
                if (dy > 0.f) {
                    const float wob = 9.f * Fbm(py / 40.f, s[0] / 50.f, 2, 61u);
                    const float run = Smooth(16.f, 2.f, std::fabs(dx - wob)) * Smooth(220.f, 20.f, dy);
                    bias += 0.45f * run;
                }
            }
            const float rustField =
                0.62f * Fbm(px / 110.f, py / 110.f, 6, 71u) + bias - 0.2f + 0.16f * Fbm(px / 22.f, py / 22.f, 3, 79u);
            const float rustAmt = Smooth(0.12f, 0.42f, rustField);
            // Brown bleeding around rusty areas.
            const float bleed = Smooth(-0.05f, 0.15f, rustField) * (1.f - rustAmt);
            c = Mix(c, c * Hex(0xb88a66), 0.35f * bleed);
            if (rustAmt > 0.f) {
                RGB rc = Mix(rustDark, rustMid, Clamp01(0.5f + 0.9f * Fbm(px / 13.f, py / 13.f, 4, 83u)));
                if (Hash01(x, y, 89u) > 0.982f) rc = rustBright;
                rc = rc * (0.82f + 0.34f * Hash01(x, y, 97u));
                // Thick rust blisters catch a little light on their upper side.
                const float blister = Fbm(px / 6.f, py / 6.f, 2, 101u);
                rc = rc * (1.f + 0.18f * blister);
                c = Mix(c, rc, 0.92f * rustAmt);
            }

            // Chipped coating near the edges and here and there: bare, lighter steel with a dark rim.
            const float chipField =
                Fbm(px / 16.f, py / 16.f, 4, 107u) +
                0.5f * Smooth(40.f, 0.f, ed) * Smooth(-0.1f, 0.4f, Fbm(px / 90.f, py / 90.f, 2, 105u)) +
                0.2f * Smooth(0.45f, 0.9f, Fbm(px / 260.f, py / 260.f, 3, 109u)) - 0.08f;
            const float chip = Smooth(0.60f, 0.64f, chipField);
            const float chipRim = Smooth(0.53f, 0.60f, chipField) - chip;
            if (chip > 0.f || chipRim > 0.f) {
                RGB b = bare * (0.75f + 0.35f * (0.5f + 0.5f * brush) + 0.1f * grain);
                c = c * (1.f - 0.55f * Clamp01(chipRim));
                c = Mix(c, b, chip * (1.f - 0.6f * rustAmt));
            }

            // Bevelled plate edge: light on top and left, dark on bottom and right.
            if (ed < 10.f) {
                const float t = Smooth(10.f, 0.f, ed);
                float shade;
                const float dl = px, dt = py, dr = kW - px, db = kH - py;
                if (std::min(dl, dt) < std::min(dr, db))
                    shade = 0.55f;
                else
                    shade = -0.6f;
                c = c * (1.f + shade * t);
                if (ed < 1.5f) c = c * 0.35f;
            }

            // Recessed display window.
            const float sdf = WindowSdf(px, py);
            if (sdf < 8.f) {
                if (sdf < 0.f) {
                    RGB wc = windowCol * (1.f + 0.12f * Fbm(px / 220.f, py / 220.f, 3, 113u) + 0.05f * grain);
                    // Depth: a shadow falls from the top and left walls.
                    const float depth = -sdf;
                    const float topDist = py - kWindowT, leftDist = px - kWindowL;
                    const float shadow = 0.55f * (1.f - Smooth(0.f, 26.f, std::min(topDist, leftDist * 1.4f)));
                    wc = wc * (1.f - shadow);
                    // Faint glassy sheen along the bottom.
                    wc = wc + Hex(0x101412) * (0.35f * Smooth(kWindowB - 60.f, kWindowB, py) * Smooth(0.f, 6.f, depth));
                    // The wall of the recess, inside the edge.
                    if (depth < 6.f) {
                        const float e = 0.25f;
                        const float nx = WindowSdf(px + e, py) - WindowSdf(px - e, py);
                        const float ny = WindowSdf(px, py + e) - WindowSdf(px, py - e);
                        const float nl = std::sqrt(nx * nx + ny * ny) + 1e-6f;
                        // Wall faces inwards: lit where the outward normal points away from the light (down, right).
                        const float lit = (nx / nl) * 0.55f + (ny / nl) * 0.83f;
                        const float wall = 1.f - Smooth(1.5f, 6.f, depth);
                        wc = Mix(wc, c * (0.45f + 0.65f * lit), 0.85f * wall);
                    }
                    c = wc;
                } else {
                    // Outer lip and crease around the window.
                    const float crease = 1.f - Smooth(0.f, 2.2f, sdf);
                    c = c * (1.f - 0.7f * crease);
                    const float e = 0.25f;
                    const float nx = WindowSdf(px + e, py) - WindowSdf(px - e, py);
                    const float ny = WindowSdf(px, py + e) - WindowSdf(px, py - e);
                    const float nl = std::sqrt(nx * nx + ny * ny) + 1e-6f;
                    const float lit = -(nx / nl) * 0.55f - (ny / nl) * 0.83f;
                    const float lip = Smooth(8.f, 2.f, sdf) * (1.f - crease);
                    c = c * (1.f + 0.35f * lit * lip);
                }
            }

            // Divider groove at kDividerRow, and a slightly darker bottom strip beneath it.
            {
                const float dy = py - (kDividerRow + 0.5f);
                const float span = Smooth(22.f, 60.f, px) * Smooth(kW - 22.f, kW - 60.f, px);
                const float groove = (1.f - Smooth(0.8f, 1.8f, std::fabs(dy))) * span;
                const float highlight = Smooth(1.2f, 2.2f, dy) * Smooth(4.5f, 2.5f, dy) * span;
                const float shadowAbove = Smooth(-5.f, -1.5f, dy) * Smooth(0.f, -1.2f, dy) * span;
                c = c * (1.f - 0.82f * groove) * (1.f + 0.45f * highlight) * (1.f - 0.25f * shadowAbove);
                if (dy > 2.f) c = c * 0.9f;
            }

            // Lighting: a soft falloff from the upper left and a vignette.
            const float ux = px / kW - 0.42f, uy = py / kH - 0.38f;
            const float vig = 1.f - 0.42f * Smooth(0.25f, 0.75f, std::sqrt(ux * ux * 0.9f + uy * uy * 1.2f));
            c = c * vig;

            uint8_t* o = img.px.data() + (static_cast<size_t>(y) * kW + x) * 3;
            o[0] = ToByte(c.r, x, y);
            o[1] = ToByte(c.g, x, y);
            o[2] = ToByte(c.b, x, y);
        }
    }
    return img;
}

}  // namespace orvane_art
