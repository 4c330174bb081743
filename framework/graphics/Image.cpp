/*
 * Decodes PNG data, turns straight pixels into shared premultiplied images, and draws them through
 * resampled tiles. GetTile reduces a placement to a quantised key, looks it up in a mutex-guarded
 * cache and calls Resample on a miss. Resample filters rows and then columns with the weights from
 * ComputeTaps. BlitTile composites the finished tile at whole device pixels, so all subpixel
 * placement is already in the tile. The PNG writers take straight alpha, which is why canvas
 * pixels are un-premultiplied first.
 */
#include "framework/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// stb is compiled into this library with internal linkage, so the plug-in carries its own copy and
// never clashes with a host that links another one.
#define STBI_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace iplug::igraphics {

namespace {

constexpr float kQ = 64.f;  // placement keys are quantised to 1/64 pixel
// 96 MiB of tile pixels; GetTile evicts when either this or the entry count is exceeded.
constexpr size_t kCacheBudgetBytes = size_t(96) << 20;
constexpr size_t kCacheMaxEntries = 48;

int32_t Quantize(float v) {
    // Rounds to the nearest step: 10.3 becomes 659, which Dequantize returns as 10.296875.
    return static_cast<int32_t>(std::lround(static_cast<double>(v) * kQ));
}
float Dequantize(int32_t q) {
    return static_cast<float>(q) / kQ;
}

/// One-dimensional resampling taps: for every output pixel, a run of source pixels with weights
/// (summing to 1) and the pixel's coverage of the destination interval.
struct Taps {
    // The weights of all output pixels lie in one array; pixel p owns count[p] of them from
    // offset[p], applied to source pixels from first[p] on.
    std::vector<int> first, count, offset;
    std::vector<float> weight;
    std::vector<float> edge;
};

// Integral of a unit-area tent of half-width k centred on 0, from -infinity to u.
double TentCdf(double u, double k) {
    if (u <= -k) return 0.0;
    // Each half of the tent integrates to a parabola, and both give 0.5 at u = 0.
    if (u <= 0.0) return (u + k) * (u + k) / (2.0 * k * k);
    if (u < k) return 1.0 - (k - u) * (k - u) / (2.0 * k * k);
    return 1.0;
}

// Reductions (k > 1 image pixels per device pixel) integrate the image under a tent as wide as
// two device pixels, which removes the moire a plain box leaves at non-integer ratios;
// enlargements integrate a one-pixel box, which is linear interpolation between pixel centres.
void ComputeTaps(float s0, float s1, float d0, float d1, int n, Taps& t) {
    // Maps each of the n output pixels back into the source interval and weighs the source pixels
    // under its filter window. It divides by d1 - d0, so the destination must not be empty.
    t.first.assign(n, 0);
    t.count.assign(n, 0);
    t.offset.assign(n, 0);
    t.edge.assign(n, 0.f);
    t.weight.clear();
    const double k = (static_cast<double>(s1) - s0) / (static_cast<double>(d1) - d0);
    const bool reduce = k > 1.0;
    const double half = reduce ? k : 0.5;
    const int iMin = static_cast<int>(std::floor(s0));
    const int iMax = std::max(iMin, static_cast<int>(std::ceil(s1)) - 1);
    for (int p = 0; p < n; ++p) {
        // The overlap of the output pixel with the destination: with d0 = 0.25, pixel 0 gets 0.75.
        t.edge[p] = static_cast<float>(std::max(0.0, std::min<double>(p + 1, d1) - std::max<double>(p, d0)));
        const double c = s0 + (p + 0.5 - d0) * k;
        // The window is cut at the source rectangle, so image pixels beyond it do not bleed into
        // the result.
        const double lo = std::max(c - half, static_cast<double>(s0));
        const double hi = std::min(c + half, static_cast<double>(s1));
        t.offset[p] = static_cast<int>(t.weight.size());
        // An empty window falls back to the nearest source pixel at full weight, so the weights
        // still sum to 1.
        if (!(hi > lo)) {
            const int i = std::clamp(
                static_cast<int>(std::floor(std::clamp(c, static_cast<double>(s0), static_cast<double>(s1)))), iMin,
                iMax);
            t.first[p] = i;
            t.count[p] = 1;
            t.weight.push_back(1.f);
            continue;
        }
        const int a = std::clamp(static_cast<int>(std::floor(lo)), iMin, iMax);
        // Subtracting one after ceil leaves out a pixel that the window only touches: lo = 1 and
        // hi = 3 give pixels 1 and 2.
        const int b = std::clamp(static_cast<int>(std::ceil(hi)) - 1, iMin, iMax);
        double sum = 0.0;
        const size_t start = t.weight.size();
        for (int i = a; i <= b; ++i) {
            const double x0 = std::max<double>(lo, i), x1 = std::min<double>(hi, i + 1);
            double w = 0.0;
            // Reducing by k = 2 with c = 3, the window 1 to 5 yields 0.125, 0.375, 0.375 and
            // 0.125. Enlarging with k = 0.5 and c = 0.75, pixels 0 and 1 get 0.75 and 0.25.
            if (x1 > x0) w = reduce ? TentCdf(x1 - c, k) - TentCdf(x0 - c, k) : x1 - x0;
            t.weight.push_back(static_cast<float>(w));
            sum += w;
        }
        // A window cut at the border holds less than the full area; dividing by the sum keeps
        // border pixels from fading. The replacement by 1 avoids a division by zero.
        if (sum <= 0.0) sum = 1.0;
        for (size_t j = start; j < t.weight.size(); ++j) t.weight[j] = static_cast<float>(t.weight[j] / sum);
        t.first[p] = a;
        t.count[p] = b - a + 1;
    }
}

inline uint32_t PackPremul(float a, float r, float g, float b) {
    auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v + 0.5f, 0.f, 255.f)); };
    const uint32_t A = q(a);
    // Premultiplied colour must not exceed its alpha, so each channel is capped after rounding.
    const uint32_t R = std::min(q(r), A), G = std::min(q(g), A), B = std::min(q(b), A);
    return (A << 24) | (R << 16) | (G << 8) | B;
}

}  // namespace

APIBitmap::APIBitmap(int w, int h, std::vector<uint32_t> premulPixels, bool hasAlpha)
    : w(w), h(h), px(std::move(premulPixels)), hasAlpha(hasAlpha) {}

size_t APIBitmap::CachedTileCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return cache.size();
}

std::shared_ptr<const ResampledTile> APIBitmap::GetTile(float sx0, float sy0, float sx1, float sy1, float dx0,
                                                        float dy0, float dx1, float dy1) const {
    TileKey key;
    key.q[0] = Quantize(sx0);
    key.q[1] = Quantize(sy0);
    key.q[2] = Quantize(sx1);
    key.q[3] = Quantize(sy1);
    // Only the origin's fraction enters the key, so placements a whole number of pixels apart
    // share a tile: 10.25 and 42.25 both give 16.
    key.q[4] = Quantize(dx0 - std::floor(dx0));
    key.q[5] = Quantize(dy0 - std::floor(dy0));
    key.q[6] = Quantize(dx1 - dx0);
    key.q[7] = Quantize(dy1 - dy0);
    // Tested after quantising, so a destination that rounds to zero width also yields null, which
    // callers must expect.
    if (key.q[6] <= 0 || key.q[7] <= 0 || key.q[2] <= key.q[0] || key.q[3] <= key.q[1]) return nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& e : cache) {
            if (e.key == key) {
                e.lastUse = ++useCounter;
                return e.tile;
            }
        }
    }
    // Resampling runs without the lock so that other threads can keep using the cache. Two threads
    // missing on the same key may each add an entry; lookups then take the first, and the other
    // ages out.
    auto tile = Resample(key);
    std::lock_guard<std::mutex> lock(mutex);
    cache.push_back({key, tile, ++useCounter});
    auto bytes = [this] {
        size_t b = 0;
        for (auto& e : cache) b += e.tile->px.size() * 4;
        return b;
    };
    // The new tile has the highest use count, so it is never the one evicted, and it stays even if
    // it alone exceeds the budget. Evicted tiles live on for callers that still hold their
    // pointer.
    while (cache.size() > 1 && (cache.size() > kCacheMaxEntries || bytes() > kCacheBudgetBytes)) {
        auto oldest = std::min_element(cache.begin(), cache.end(),
                                       [](const CacheEntry& a, const CacheEntry& b) { return a.lastUse < b.lastUse; });
        cache.erase(oldest);
    }
    return tile;
}

std::shared_ptr<const ResampledTile> APIBitmap::Resample(const TileKey& key) const {
    // Works from the key instead of the caller's floats, so equal keys always stand for identical
    // pixels.
    const float sx0 = std::clamp(Dequantize(key.q[0]), 0.f, static_cast<float>(w));
    const float sy0 = std::clamp(Dequantize(key.q[1]), 0.f, static_cast<float>(h));
    const float sx1 = std::clamp(Dequantize(key.q[2]), 0.f, static_cast<float>(w));
    const float sy1 = std::clamp(Dequantize(key.q[3]), 0.f, static_cast<float>(h));
    const float fx = Dequantize(key.q[4]), fy = Dequantize(key.q[5]);
    const float dw = Dequantize(key.q[6]), dh = Dequantize(key.q[7]);
    auto tile = std::make_shared<ResampledTile>();
    // A source rectangle wholly outside the image yields a 0 x 0 tile, which BlitTile skips.
    if (!(sx1 > sx0) || !(sy1 > sy0)) return tile;
    // A fraction of 0.5 and a width of 10 need 11 pixels, the first and last half covered.
    tile->w = static_cast<int>(std::ceil(fx + dw));
    tile->h = static_cast<int>(std::ceil(fy + dh));
    tile->px.assign(static_cast<size_t>(tile->w) * tile->h, 0u);

    Taps tx, ty;
    ComputeTaps(sx0, sx1, fx, fx + dw, tile->w, tx);
    ComputeTaps(sy0, sy1, fy, fy + dh, tile->h, ty);
    // The accumulator spans just the source columns that the horizontal taps can name, hence the
    // colMin offset when it is read below.
    const int colMin = std::max(0, static_cast<int>(std::floor(sx0)));
    const int colMax = std::min(w, static_cast<int>(std::ceil(sx1)));
    const int ncols = colMax - colMin;
    std::vector<float> acc(static_cast<size_t>(ncols) * 4);
    bool opaque = true;
    for (int r = 0; r < tile->h; ++r) {
        // The vertical pass blends this output row's source rows into one row of float A, R, G, B;
        // the horizontal pass then reads that row. Staying in float until PackPremul means
        // rounding happens once.
        std::fill(acc.begin(), acc.end(), 0.f);
        for (int j = 0; j < ty.count[r]; ++j) {
            const float weight = ty.weight[ty.offset[r] + j];
            const uint32_t* src = px.data() + static_cast<size_t>(ty.first[r] + j) * w + colMin;
            float* a = acc.data();
            for (int c = 0; c < ncols; ++c, a += 4) {
                const uint32_t p = src[c];
                a[0] += weight * static_cast<float>(p >> 24);
                a[1] += weight * static_cast<float>((p >> 16) & 255u);
                a[2] += weight * static_cast<float>((p >> 8) & 255u);
                a[3] += weight * static_cast<float>(p & 255u);
            }
        }
        uint32_t* out = tile->px.data() + static_cast<size_t>(r) * tile->w;
        for (int c = 0; c < tile->w; ++c) {
            float s[4] = {0.f, 0.f, 0.f, 0.f};
            for (int j = 0; j < tx.count[c]; ++j) {
                const float weight = tx.weight[tx.offset[c] + j];
                const float* a = acc.data() + static_cast<size_t>(tx.first[c] + j - colMin) * 4;
                s[0] += weight * a[0];
                s[1] += weight * a[1];
                s[2] += weight * a[2];
                s[3] += weight * a[3];
            }
            // Coverage scales all four channels, as premultiplied pixels require. An opaque corner
            // covered by half each way gets alpha 64.
            const float e = tx.edge[c] * ty.edge[r];
            out[c] = PackPremul(s[0] * e, s[1] * e, s[2] * e, s[3] * e);
            // Judged on the output, since a partly covered border makes even an opaque image's
            // tile translucent.
            if ((out[c] >> 24) != 255u) opaque = false;
        }
    }
    tile->opaque = opaque;
    return tile;
}

void BlitTile(const raster::Canvas& canvas, const ResampledTile& tile, int ox, int oy, const raster::PixelRect& clip,
              float weight) {
    raster::PixelRect r{ox, oy, ox + tile.w, oy + tile.h};
    r = r.Intersect(clip).Intersect({0, 0, canvas.width, canvas.height});
    if (r.Empty()) return;
    // The weight becomes a factor from 0 to 255, so 0.5 gives 128; one that rounds to 0 draws
    // nothing.
    const uint32_t k = static_cast<uint32_t>(std::clamp(weight, 0.f, 1.f) * 255.f + 0.5f);
    if (k == 0u) return;
    for (int y = r.y0; y < r.y1; ++y) {
        uint32_t* dst = canvas.Row(y) + r.x0;
        // Skips the tile rows and columns that clipping removed above and to the left.
        const uint32_t* src = tile.px.data() + static_cast<size_t>(y - oy) * tile.w + (r.x0 - ox);
        const int n = r.x1 - r.x0;
        // At full weight an opaque tile replaces what lies below, so the row is copied without
        // blending.
        if (k == 255u && tile.opaque) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 4);
            continue;
        }
        if (k == 255u) {
            for (int i = 0; i < n; ++i) dst[i] = raster::BlendOver(dst[i], src[i]);
        } else {
            for (int i = 0; i < n; ++i) dst[i] = raster::BlendOver(dst[i], raster::ScalePixel(src[i], k));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Decoding and encoding

bool DecodeImage(const void* data, size_t size, DecodedImage& out) {
    // stb takes the length as an int, so larger sizes are refused before the cast.
    if (!data || size == 0 || size > 0x7fffffffu) return false;
    int w = 0, h = 0, comp = 0;
    // Asking for 4 channels makes the buffer RGBA whatever the file holds, while comp still
    // reports the file's own count.
    stbi_uc* px = stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h, &comp, 4);
    if (!px) return false;
    out.w = w;
    out.h = h;
    out.channels = comp;
    out.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
    // The pixels have been copied into out, so stb's buffer is released here.
    stbi_image_free(px);
    return true;
}

std::shared_ptr<APIBitmap> MakeAPIBitmap(int w, int h, int channels, const uint8_t* pixels) {
    if (w <= 0 || h <= 0 || !pixels || (channels != 3 && channels != 4)) return nullptr;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    bool hasAlpha = false;
    for (size_t i = 0; i < px.size(); ++i) {
        const uint8_t* p = pixels + i * channels;
        const uint32_t a = channels == 4 ? p[3] : 255u;
        if (a != 255u) hasAlpha = true;
        // Adding 127 rounds to nearest: 200 at alpha 128 becomes 100. A channel of 255 gives
        // exactly a, so no result exceeds its alpha.
        auto mul = [a](uint32_t c) { return (c * a + 127u) / 255u; };
        px[i] = (a << 24) | (mul(p[0]) << 16) | (mul(p[1]) << 8) | mul(p[2]);
    }
    return std::make_shared<APIBitmap>(w, h, std::move(px), hasAlpha);
}

bool WritePNGFile(const char* path, int w, int h, int channels, const uint8_t* data, int strideBytes) {
    if (!path || w <= 0 || h <= 0 || channels < 1 || channels > 4 || !data) return false;
    // strideBytes is the distance between row starts; stb returns 0 on failure.
    return stbi_write_png(path, w, h, channels, data, strideBytes) != 0;
}

bool WriteCanvasPNG(const char* path, const raster::Canvas& canvas) {
    if (!canvas.pixels || canvas.width <= 0 || canvas.height <= 0) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(canvas.width) * canvas.height * 4);
    for (int y = 0; y < canvas.height; ++y) {
        const uint32_t* row = canvas.Row(y);
        uint8_t* o = rgba.data() + static_cast<size_t>(y) * canvas.width * 4;
        for (int x = 0; x < canvas.width; ++x, o += 4) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            auto un = [a](uint32_t c) {
                // Inverts the premultiplication with rounding: 64 at alpha 128 returns to 128.
                // Alpha 0 would divide by zero, so it gives black, and the cap covers a channel
                // larger than its alpha.
                return a ? static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2) / a)) : uint8_t(0);
            };
            o[0] = un((p >> 16) & 255u);
            o[1] = un((p >> 8) & 255u);
            o[2] = un(p & 255u);
            o[3] = static_cast<uint8_t>(a);
        }
    }
    // The temporary rows are packed without padding, so the stride is width times 4.
    return WritePNGFile(path, canvas.width, canvas.height, 4, rgba.data(), canvas.width * 4);
}

}  // namespace iplug::igraphics
