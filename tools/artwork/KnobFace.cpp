// Knob face: a turned, brushed-metal disc with a groove, a darker worn and knurled rim, a small
// centre dimple and a soft shadow below, on a transparent square.
#include "Artwork.h"
#include "Procedural.h"

#include <cmath>

namespace orvane_art {

Image8 MakeKnobFace() {
    constexpr int kN = kKnobSize;
    constexpr float kC = kDiscCentre, kR = kDiscRadius;
    constexpr float kPi = 3.14159265358979f;
    Image8 img;
    img.w = kN;
    img.h = kN;
    img.channels = 4;
    img.px.assign(static_cast<size_t>(kN) * kN * 4, 0);

    const RGB steelDark = Hex(0x302e2b), steelLight = Hex(0x84817a);
    const RGB rimDark = Hex(0x1c1b19), rimLight = Hex(0x3d3933);
    const RGB worn = Hex(0x7a756b);
    const RGB rust = Hex(0x5e3219);
    const float lx = -0.6f, ly = -0.8f;  // towards the light (upper left)

    for (int y = 0; y < kN; ++y) {
        for (int x = 0; x < kN; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float dx = px - kC, dy = py - kC;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float discA = Clamp01(kR - d + 0.5f);
            const float sdx = dx, sdy = py - (kC + kShadowOffset);
            const float ds = std::sqrt(sdx * sdx + sdy * sdy);
            const float shadowA = 0.72f * (1.f - Smooth(kR - 34.f, kShadowRadius, ds));
            const float alpha = discA + shadowA * (1.f - discA);
            if (alpha <= 0.f) continue;

            RGB c{0.f, 0.f, 0.f};
            if (discA > 0.f) {
                const float rho = d / kR;
                const float nx = d > 0.f ? dx / d : 0.f, ny = d > 0.f ? dy / d : 0.f;
                const float theta = std::atan2(dx, -dy);      // clockwise from 12 o'clock
                const float towardLight = nx * lx + ny * ly;  // +1 on the upper-left edge
                const float grain = Hash01(x, y, 7u) - 0.5f;

                if (rho < 0.842f) {
                    // Turned face: concentric brushing with a bow-tie reflection from the upper left.
                    const float rings = 0.55f * Noise(d * 0.55f, 3.1f, 13u) + 0.3f * Noise(d * 1.9f, 7.7f, 17u) +
                                        0.15f * Noise(d * 5.3f, 1.3f, 19u);
                    const float amp = 0.75f + 0.35f * Fbm(px / 120.f, py / 120.f, 3, 23u);
                    const float phi = -0.25f * kPi;
                    const float lobe = 0.5f + 0.5f * std::cos(2.f * (theta - phi));
                    const float lobe2 = 0.5f + 0.5f * std::cos(2.f * (theta - phi - 0.5f * kPi));
                    float I = 0.18f + 0.62f * lobe * lobe * lobe + 0.12f * lobe2 * lobe2;
                    I += 0.11f * rings * amp;
                    // A slight dome: lighter towards the upper left.
                    I += 0.10f * towardLight * rho;
                    c = Mix(steelDark, steelLight, Clamp01(I));
                    c = c * (1.f + 0.035f * grain);
                    // Fine circular scratches here and there.
                    const float scratch = Smooth(0.72f, 0.9f, Noise(d * 0.9f, theta * 2.f + 40.f, 29u)) *
                                          Smooth(0.2f, 0.6f, Fbm(px / 60.f, py / 60.f, 2, 31u));
                    c = c * (1.f + 0.22f * scratch);
                    // Dirt settles in a faint ring near the groove.
                    c = c * (1.f - 0.18f * Smooth(0.74f, 0.84f, rho));
                    // Centre dimple.
                    if (rho < 0.12f) {
                        const float inner = Smooth(0.12f, 0.085f, rho);
                        const float wall = inner * (1.f - Smooth(0.07f, 0.09f, rho));
                        c = c * (1.f - 0.12f * inner) * (1.f - 0.35f * wall * towardLight);
                        if (rho < 0.075f) c = Mix(c, steelDark * 1.1f, 0.5f);
                    }
                } else if (rho < 0.872f) {
                    // Groove between face and rim; its outer wall catches light on the lower right.
                    const float t = (rho - 0.842f) / 0.03f;
                    c = rimDark * 0.7f;
                    const float wall = Smooth(0.45f, 1.f, t);
                    c = c * (1.f + 1.6f * wall * Clamp01(-towardLight));
                    c = c * (1.f - 0.4f * (1.f - Smooth(0.f, 0.3f, t)));
                } else {
                    // Rim: darker metal, knurled, worn bright on its high points and near the top.
                    const float knurl = 0.5f + 0.5f * std::cos(theta * 144.f);
                    const float wearField = Fbm(px / 28.f, py / 28.f, 4, 37u) + 0.35f * Clamp01(towardLight) - 0.05f;
                    const float wear = Smooth(0.32f, 0.7f, wearField);
                    c = Mix(rimDark, rimLight, Clamp01(0.45f + 0.3f * Fbm(px / 80.f, py / 80.f, 3, 41u)));
                    c = c * (0.8f + 0.32f * knurl);
                    c = Mix(c, worn * (0.7f + 0.3f * knurl), 0.42f * wear);
                    const float rustSpot = Smooth(0.45f, 0.65f, Fbm(px / 18.f, py / 18.f, 3, 43u) - 0.1f * towardLight);
                    c = Mix(c, rust * (0.8f + 0.4f * Hash01(x, y, 47u)), 0.75f * rustSpot);
                    c = c * (1.f + 0.05f * grain);
                    // Inner chamfer (facing inwards) and outer bevel (facing outwards).
                    const float innerCh = 1.f - Smooth(0.872f, 0.89f, rho);
                    c = c * (1.f + 0.9f * innerCh * (-towardLight));
                    const float outer = Smooth(0.965f, 0.995f, rho);
                    c = c * (1.f + 0.75f * outer * towardLight);
                    c = c * (1.f - 0.45f * Smooth(0.992f, 1.f, rho));
                }
            }

            // Disc over its shadow (straight alpha output).
            const float a = alpha;
            const RGB out = c * (discA / a);
            uint8_t* o = img.px.data() + (static_cast<size_t>(y) * kN + x) * 4;
            o[0] = ToByte(out.r, x, y);
            o[1] = ToByte(out.g, x, y);
            o[2] = ToByte(out.b, x, y);
            o[3] = static_cast<uint8_t>(std::floor(a * 255.f + 0.5f));
            if (o[3] == 0) o[0] = o[1] = o[2] = 0;
        }
    }
    return img;
}

}  // namespace orvane_art
