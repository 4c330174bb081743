// Deterministic procedural texture helpers for the artwork generator: integer hashing, gradient
// noise, fractal sums and a few shaping functions. Same input, same output, on every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane_art {

struct RGB {
    float r = 0.f, g = 0.f, b = 0.f;
};

inline RGB operator+(RGB a, RGB b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline RGB operator-(RGB a, RGB b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline RGB operator*(RGB a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline RGB operator*(RGB a, RGB b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline RGB Mix(RGB a, RGB b, float t) {
    return a + (b - a) * t;
}
inline RGB Hex(uint32_t v) {
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
}
inline float Luma(RGB c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

inline float Clamp01(float v) {
    return std::min(std::max(v, 0.f), 1.f);
}
inline float Smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

/// 32-bit integer hash of a lattice point and a seed.
inline uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

/// Uniform value in [0, 1) for a lattice point.
inline float Hash01(int32_t x, int32_t y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) >> 8) * (1.f / 16777216.f);
}

/// Small deterministic generator (xorshift64*) for placing features.
class Rng {
public:
    explicit Rng(uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint32_t Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    float Uniform() { return static_cast<float>(Next() >> 8) * (1.f / 16777216.f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint64_t state;
};

/// Gradient noise in about [-1, 1] with a quintic fade.
inline float Noise(float x, float y, uint32_t seed) {
    static const float kGrad[16][2] = {
        {1.f, 0.f},  {0.92388f, 0.38268f},   {0.70711f, 0.70711f},   {0.38268f, 0.92388f},
        {0.f, 1.f},  {-0.38268f, 0.92388f},  {-0.70711f, 0.70711f},  {-0.92388f, 0.38268f},
        {-1.f, 0.f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
        {0.f, -1.f}, {0.38268f, -0.92388f},  {0.70711f, -0.70711f},  {0.92388f, -0.38268f}};
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    const float tx = x - fx, ty = y - fy;
    auto g = [&](int32_t dx, int32_t dy) {
        const float* gr = kGrad[Hash(ix + dx, iy + dy, seed) & 15u];
        return gr[0] * (tx - static_cast<float>(dx)) + gr[1] * (ty - static_cast<float>(dy));
    };
    auto fade = [](float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); };
    const float u = fade(tx), v = fade(ty);
    const float a = Lerp(g(0, 0), g(1, 0), u);
    const float b = Lerp(g(0, 1), g(1, 1), u);
    return 1.41421f * Lerp(a, b, v);
}

/// Fractal sum of octaves, normalised to about [-1, 1].
inline float Fbm(float x, float y, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0.f, amp = 1.f, norm = 0.f;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise(x, y, seed + static_cast<uint32_t>(i) * 1013u);
        norm += amp;
        amp *= gain;
        // Rotate a little between octaves so lattice artefacts do not line up.
        const float nx = 1.6f * x + 1.2f * y + 17.3f, ny = -1.2f * x + 1.6f * y + 5.7f;
        x = nx;
        y = ny;
    }
    return sum / norm;
}

/// Ridged variant (sharp crests), in [0, 1].
inline float Ridged(float x, float y, int octaves, uint32_t seed) {
    float sum = 0.f, amp = 1.f, norm = 0.f;
    for (int i = 0; i < octaves; ++i) {
        const float n = 1.f - std::fabs(Noise(x, y, seed + static_cast<uint32_t>(i) * 7919u));
        sum += amp * n * n;
        norm += amp;
        amp *= 0.5f;
        const float nx = 1.6f * x + 1.2f * y + 3.1f, ny = -1.2f * x + 1.6f * y + 9.4f;
        x = nx;
        y = ny;
    }
    return sum / norm;
}

/// Signed distance from a point to a rounded rectangle (negative inside).
inline float RoundRectSdf(float px, float py, float l, float t, float r, float b, float radius) {
    const float cx = 0.5f * (l + r), cy = 0.5f * (t + b);
    const float hx = 0.5f * (r - l) - radius, hy = 0.5f * (b - t) - radius;
    const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

/// Distance from a point to a segment.
inline float SegmentDistance(float px, float py, float ax, float ay, float bx, float by, float* along = nullptr) {
    const float vx = bx - ax, vy = by - ay;
    const float len2 = vx * vx + vy * vy;
    float t = len2 > 0.f ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0.f;
    t = Clamp01(t);
    if (along) *along = t;
    const float dx = px - (ax + t * vx), dy = py - (ay + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

/// 8-bit sRGB-ish quantisation with a tiny ordered dither so gradients do not band.
inline uint8_t ToByte(float v, int x, int y) {
    static const float kBayer[4][4] = {
        {0.f, 8.f, 2.f, 10.f}, {12.f, 4.f, 14.f, 6.f}, {3.f, 11.f, 1.f, 9.f}, {15.f, 7.f, 13.f, 5.f}};
    const float d = (kBayer[y & 3][x & 3] + 0.5f) / 16.f - 0.5f;
    const float s = v * 255.f + d;
    return static_cast<uint8_t>(std::min(std::max(std::floor(s + 0.5f), 0.f), 255.f));
}

}  // namespace orvane_art
