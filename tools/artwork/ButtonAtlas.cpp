// Button plates: a 2 x 2 atlas of worn metal plates on a transparent ground. Top row unlit, bottom
// row lit by an amber inner outline; right column the pointer-over variant (more worn, lighter;
// lit: a stronger outline). All four share one surface so that state changes do not jump.
#include "Artwork.h"
#include "Procedural.h"

#include <cmath>
#include <vector>

namespace orvane_art {

namespace {

constexpr float kPL = kPlateL, kPT = kPlateT, kPR = kPlateR, kPB = kPlateB;
constexpr float kPlateRadius = 20.f;
// Inner face panel (where the caption sits).
constexpr float kIL = 22.f, kIT = 20.f, kIR = 836.f, kIB = 214.f, kInnerRadius = 12.f;

float PlateSdf(float u, float v) {
    // Chips bite into the silhouette only (never beyond the plate rectangle).
    const float base = RoundRectSdf(u, v, kPL, kPT, kPR, kPB, kPlateRadius);
    if (base < -12.f) return base;
    const float chip = Smooth(0.5f, 0.72f, Fbm(u / 14.f, v / 14.f, 3, 211u)) * 6.f;
    return base + chip;
}

float InnerSdf(float u, float v) {
    return RoundRectSdf(u, v, kIL, kIT, kIR, kIB, kInnerRadius);
}

struct Scratch {
    float ax, ay, bx, by, w, k;
};

}  // namespace

Image8 MakeButtonAtlas() {
    Image8 img;
    img.w = kAtlasW;
    img.h = kAtlasH;
    img.channels = 4;
    img.px.assign(static_cast<size_t>(kAtlasW) * kAtlasH * 4, 0);

    std::vector<Scratch> scratches;
    Rng rng(0xB077011u);
    for (int i = 0; i < 46; ++i) {
        const float x = rng.Range(kPL, kPR), y = rng.Range(kPT, kPB);
        const float a = rng.Range(-0.35f, 0.35f) + (rng.Uniform() < 0.25f ? 1.3f : 0.f);
        const float len = rng.Range(12.f, 120.f);
        scratches.push_back(
            {x, y, x + len * std::cos(a), y + len * std::sin(a), rng.Range(0.6f, 1.3f), rng.Range(0.06f, 0.16f)});
    }

    const RGB metalDark = Hex(0x25231f), metalLight = Hex(0x48423a);
    const RGB bare = Hex(0x8e887c);
    const RGB rust = Hex(0x633519);
    const RGB amber = Hex(0xffb529), amberHot = Hex(0xffe2a0);
    const float lx = -0.6f, ly = -0.8f;

    for (int cell = 0; cell < 4; ++cell) {
        const bool hover = (cell & 1) != 0;
        const bool lit = cell >= 2;
        const int ox = kCellOrigins[cell][0], oy = kCellOrigins[cell][1];
        for (int j = 0; j < kCellH; ++j) {
            for (int i = 0; i < kCellW; ++i) {
                const float u = i + 0.5f, v = j + 0.5f;
                const float sdf = PlateSdf(u, v);
                const float alpha = Clamp01(0.5f - sdf);
                if (alpha <= 0.f) continue;
                const float depth = -sdf;  // distance inside the silhouette

                // Worn metal surface (same for every state).
                const float mottle = Fbm(u / 160.f, v / 160.f, 4, 223u);
                const float blotch = Fbm(u / 38.f, v / 38.f, 3, 227u);
                const float brush = Fbm(u / 180.f, v / 1.8f, 3, 229u);
                const float grain = Hash01(i, j, 233u) - 0.5f;
                RGB c = Mix(metalDark, metalLight, Clamp01(0.5f + 0.4f * mottle + 0.2f * blotch));
                c = c * (1.f + 0.08f * brush + 0.05f * grain);
                for (const Scratch& s : scratches) {
                    float t;
                    const float d = SegmentDistance(u, v, s.ax, s.ay, s.bx, s.by, &t);
                    if (d < 3.f) c = c * (1.f + s.k * std::sin(3.14159265f * t) * (1.f - Smooth(0.f, s.w, d)));
                }

                // Worn, lighter patches: the pointer-over plate shows more of them and is brighter overall.
                const float edgeWear = Smooth(26.f, 2.f, depth);
                const float wearField = Fbm(u / 30.f, v / 30.f, 4, 239u) + 0.45f * edgeWear;
                const float wear = Smooth(hover ? 0.22f : 0.42f, hover ? 0.5f : 0.66f, wearField);
                c = Mix(c, bare * (0.75f + 0.25f * brush), (hover ? 0.45f : 0.38f) * wear);
                const float rustAmt = Smooth(0.5f, 0.75f, Fbm(u / 16.f, v / 16.f, 3, 241u) + 0.35f * edgeWear - 0.1f);
                c = Mix(c, rust * (0.8f + 0.4f * Hash01(i, j, 251u)), 0.7f * rustAmt);
                if (hover) c = c * 1.22f;

                // Outer bevel and outline.
                if (depth < 10.f) {
                    const float e = 0.3f;
                    const float gx = PlateSdf(u + e, v) - PlateSdf(u - e, v);
                    const float gy = PlateSdf(u, v + e) - PlateSdf(u, v - e);
                    const float gl = std::sqrt(gx * gx + gy * gy) + 1e-6f;
                    const float litBevel = (gx / gl) * lx + (gy / gl) * ly;
                    const float band = Smooth(10.f, 2.f, depth);
                    c = c * (1.f + 0.6f * litBevel * band);
                    c = c * (1.f - 0.6f * (1.f - Smooth(0.5f, 2.f, depth)));
                }

                // Recessed inner face with a crease; its lower-right lip catches the light.
                const float isdf = InnerSdf(u, v);
                if (isdf < 0.f) {
                    c = c * 0.8f;
                    const float fromTop = v - kIT, fromLeft = u - kIL;
                    c = c * (1.f - 0.3f * (1.f - Smooth(0.f, 14.f, std::min(fromTop, fromLeft * 1.5f))));
                }
                {
                    const float crease = 1.f - Smooth(0.6f, 2.2f, std::fabs(isdf));
                    c = c * (1.f - 0.55f * crease);
                    if (isdf > 0.f && isdf < 5.f) {
                        const float e = 0.3f;
                        const float gx = InnerSdf(u + e, v) - InnerSdf(u - e, v);
                        const float gy = InnerSdf(u, v + e) - InnerSdf(u, v - e);
                        const float gl = std::sqrt(gx * gx + gy * gy) + 1e-6f;
                        const float lip = -((gx / gl) * lx + (gy / gl) * ly);
                        c = c * (1.f + 0.35f * lip * Smooth(5.f, 1.5f, isdf));
                    }
                }

                // Lit: a glowing amber outline along the crease, warming the metal around it.
                if (lit) {
                    // The glow spreads well into the recessed face but only a little onto the frame.
                    const float strength = hover ? 1.45f : 1.f;
                    const float ad = std::fabs(isdf + 1.f);
                    const float core = 1.f - Smooth(hover ? 2.2f : 1.4f, hover ? 4.4f : 3.2f, ad);
                    const float reach = isdf < -1.f ? (hover ? 15.f : 11.f) : (hover ? 7.f : 4.5f);
                    const float glow = std::exp(-ad / reach);
                    const float inside = isdf < 0.f ? 1.f : 0.f;
                    c = c * (1.f + 0.2f * glow * strength);
                    c = c + amber * (0.36f * glow * strength) + amber * (0.04f * inside * strength);
                    c = Mix(c, amberHot, Clamp01(core * (0.85f + 0.15f * strength)));
                }

                const int x = ox + i, y = oy + j;
                uint8_t* o = img.px.data() + (static_cast<size_t>(y) * kAtlasW + x) * 4;
                o[0] = ToByte(c.r, x, y);
                o[1] = ToByte(c.g, x, y);
                o[2] = ToByte(c.b, x, y);
                o[3] = static_cast<uint8_t>(std::floor(alpha * 255.f + 0.5f));
                if (o[3] == 0) o[0] = o[1] = o[2] = 0;
            }
        }
    }
    return img;
}

}  // namespace orvane_art
