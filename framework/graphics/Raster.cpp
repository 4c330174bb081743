#include "framework/graphics/Raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace iplug::igraphics::raster {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr int kBandArea = 1 << 18;  // accumulation cells per band (1 MB of floats)
// Up to this width a box is swept whole, row by row: tracking each row's extent and the touched
// blocks costs more than it saves.
constexpr int kNarrowWidth = 32;

// Per-span and per-edge work of many small fills: call overhead is a large part of it.
#define ORVANE_RASTER_INLINE inline __attribute__((always_inline))

// The whole pixels the points touch; false if any point is not finite. Coordinates far outside any
// buffer are limited before they become integers.
ORVANE_RASTER_INLINE bool PixelBounds(const Point* pts, size_t n, PixelRect& bounds) {
    float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (size_t i = 0; i < n; ++i) {
        const Point& p = pts[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    minx = std::max(minx, -1.0e7f);
    miny = std::max(miny, -1.0e7f);
    maxx = std::min(maxx, 1.0e7f);
    maxy = std::min(maxy, 1.0e7f);
    // Within the limits above, truncation and a step give floor and ceil exactly, without a call.
    const auto floorOf = [](float v) {
        const int t = static_cast<int>(v);
        return static_cast<float>(t) > v ? t - 1 : t;
    };
    const auto ceilOf = [](float v) {
        const int t = static_cast<int>(v);
        return static_cast<float>(t) < v ? t + 1 : t;
    };
    bounds = {floorOf(minx), floorOf(miny), ceilOf(maxx), ceilOf(maxy)};
    return true;
}

// Four lanes of the column sweep and of a quadrilateral's edges.
using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

// std::min(b, a) and std::max(b, a) lane by lane: a < b ? a : b, a > b ? a : b.
ORVANE_RASTER_INLINE Floats Min(Floats a, Floats b) {
#if defined(__SSE2__)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}

ORVANE_RASTER_INLINE Floats Max(Floats a, Floats b) {
#if defined(__SSE2__)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}

// One bit for each lane that is set.
ORVANE_RASTER_INLINE int LaneMask(Ints m) {
#if defined(__SSE2__)
    return _mm_movemask_ps(reinterpret_cast<__m128>(m));
#else
    return (m[0] & 1) | (m[1] & 2) | (m[2] & 4) | (m[3] & 8);
#endif
}

}  // namespace

uint32_t PremultiplyColor(int a, int r, int g, int b, float weight) {
    auto clamp8 = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    const float af = std::clamp(static_cast<float>(clamp8(a)) * std::clamp(weight, 0.f, 1.f), 0.f, 255.f);
    const uint32_t A = static_cast<uint32_t>(af + 0.5f);
    auto mul = [A](uint32_t c) { return (c * A + 127u) / 255u; };
    return (A << 24) | (mul(clamp8(r)) << 16) | (mul(clamp8(g)) << 8) | mul(clamp8(b));
}

ORVANE_RASTER_INLINE void SolidSink::Blend(int y, int x, int n, const uint8_t* coverage) {
    uint32_t* row = canvas.Row(y) + x;
    const uint32_t solid = color;
    const uint32_t inv = 255u - (solid >> 24);
    int i = 0;
    while (i < n) {
        if (coverage[i] == 255u) {
            // A run of fully covered pixels: a plain store, or one tight blend loop.
            int j = i + 1;
            while (j < n && coverage[j] == 255u) ++j;
            if (inv == 0u)
                std::fill(row + i, row + j, solid);
            else
                for (int k = i; k < j; ++k) row[k] = solid + ScalePixel(row[k], inv);
            i = j;
            continue;
        }
        if (coverage[i] != 0u)
            row[i] = BlendOver(row[i], table ? table->scaled[coverage[i]] : ScalePixel(solid, coverage[i]));
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------
// Rasterizer
//
// Each edge adds, for every pixel it crosses, the signed area between the edge and the pixel's
// right border (split into the pixel itself and the change carried to the next pixel). A running
// sum along a row then yields the exact winding-weighted area inside each pixel.

template <bool KTrack>
ORVANE_RASTER_INLINE void Rasterizer::AddLine(float x0, float y0, float x1, float y1) {
    if (y0 == y1) return;
    float dir = 1.f;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -1.f;
    }
    const float h = static_cast<float>(height);
    if (y1 <= 0.f || y0 >= h) return;
    const float dxdy = (x1 - x0) / (y1 - y0);
    const float ys = std::max(y0, 0.f);
    const float ye = std::min(y1, h);
    float x = x0 + (ys - y0) * dxdy;
    const int yi0 = static_cast<int>(std::floor(ys));
    const int yi1 = std::min(static_cast<int>(std::ceil(ye)), height);
    const float wmax = static_cast<float>(width);
    // Locals: the byte stores below may alias any member, which would reload them every row.
    float* const acc = areas.data();
    int* const rowMin = rowFirst.data();
    int* const rowMax = rowLast.data();
    uint8_t* const touchedRows = touchedBlocks.data();
    const std::ptrdiff_t stride = rowStride, blocks = blocksPerRow;
    // One row's cells: the edge runs from x to xnext in it and covers d of its height (signed).
    const auto addRow = [&](int y, float xnext, float d) __attribute__((always_inline)) {
        float xa = std::clamp(std::min(x, xnext), 0.f, wmax);
        float xb = std::clamp(std::max(x, xnext), 0.f, wmax);
        float* const row = acc + static_cast<std::ptrdiff_t>(y) * stride;
        // xa and xb are not negative: truncation is floor, and ceil is one step up from it.
        const int xai = static_cast<int>(xa);
        const float xaf = static_cast<float>(xai);
        int xbi = static_cast<int>(xb);
        if (static_cast<float>(xbi) < xb) ++xbi;
        const float xbc = static_cast<float>(xbi);
        int lastIdx;
        if (xbi <= xai + 1) {
            // The edge stays within one pixel column in this row.
            const float xmf = 0.5f * (xa + xb) - xaf;
            row[xai] += d - d * xmf;
            row[xai + 1] += d * xmf;
            lastIdx = xai + 1;
        } else {
            const float s = 1.f / (xb - xa);
            const float xaFrac = xa - xaf;
            const float a0 = 0.5f * s * (1.f - xaFrac) * (1.f - xaFrac);
            const float xbFrac = xb - xbc + 1.f;
            const float am = 0.5f * s * xbFrac * xbFrac;
            row[xai] += d * a0;
            if (xbi == xai + 2) {
                row[xai + 1] += d * (1.f - a0 - am);
            } else {
                const float a1 = s * (1.5f - xaFrac);
                row[xai + 1] += d * (a1 - a0);
                for (int xi = xai + 2; xi < xbi - 1; ++xi) row[xi] += d * s;
                const float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
                row[xbi - 1] += d * (1.f - a2 - am);
            }
            row[xbi] += d * am;
            lastIdx = xbi;
        }
        if constexpr (KTrack) {
            rowMin[y] = std::min(rowMin[y], xai);
            rowMax[y] = std::max(rowMax[y], lastIdx);
            uint8_t* touched = touchedRows + static_cast<std::ptrdiff_t>(y) * blocks;
            const int b0 = xai >> 4, b1 = lastIdx >> 4;
            touched[b0] = 1;
            touched[b1] = 1;
            for (int b = b0 + 1; b < b1; ++b) touched[b] = 1;
        }
        x = xnext;
    };
    if (yi1 <= yi0) return;
    const auto partialDy = [&](int y) {
        return std::min(static_cast<float>(y + 1), ye) - std::max(static_cast<float>(y), ys);
    };
    const float xend = x0 + (ye - y0) * dxdy;  // the last row ends here exactly: no drift
    if (yi1 - yi0 == 1) {
        addRow(yi0, xend, partialDy(yi0) * dir);
        return;
    }
    const float dy0 = partialDy(yi0);
    addRow(yi0, x + dxdy * dy0, dy0 * dir);
    // Rows between the first and the last are whole: dy is exactly 1.
    for (int y = yi0 + 1; y < yi1 - 1; ++y) addRow(y, x + dxdy, dir);
    addRow(yi1 - 1, xend, partialDy(yi1 - 1) * dir);
}

template <bool KTrack>
ORVANE_RASTER_INLINE void Rasterizer::AddEdge(Point p0, Point p1) {
    float x0 = p0.x - ox, y0 = p0.y - oy, x1 = p1.x - ox, y1 = p1.y - oy;
    if (y0 == y1) return;
    const float h = static_cast<float>(height);
    if ((y0 <= 0.f && y1 <= 0.f) || (y0 >= h && y1 >= h)) return;
    const float w = static_cast<float>(width);
    if (x0 == x1 || (x0 >= 0.f && x0 <= w && x1 >= 0.f && x1 <= w)) {
        // Nothing to split: the common case of an edge inside the band.
        AddLine<KTrack>(std::clamp(x0, 0.f, w), y0, std::clamp(x1, 0.f, w), y1);
        return;
    }
    // Split at the band's left and right borders; the parts outside are projected onto the border,
    // which keeps the winding of every pixel inside exact.
    float ts[4] = {0.f, 1.f, 1.f, 1.f};
    int nt = 1;
    if (x0 != x1) {
        for (float bx : {0.f, w}) {
            const float t = (bx - x0) / (x1 - x0);
            if (t > 0.f && t < 1.f) ts[nt++] = t;
        }
    }
    ts[nt++] = 1.f;
    for (int i = 1; i < nt; ++i)  // tiny insertion sort
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
    float px = x0, py = y0;
    for (int i = 1; i < nt; ++i) {
        const float t = ts[i];
        float qx = (t >= 1.f) ? x1 : x0 + (x1 - x0) * t;
        float qy = (t >= 1.f) ? y1 : y0 + (y1 - y0) * t;
        if (t > ts[i - 1]) {
            AddLine<KTrack>(std::clamp(px, 0.f, w), py, std::clamp(qx, 0.f, w), qy);
        }
        px = qx;
        py = qy;
    }
}

void Rasterizer::Fill(const Path& path, const PixelRect& clip, SolidSink& sink) {
    FillWith(path.Points().data(), path.Points().size(), path.Starts().data(), path.Starts().size(), clip, sink);
}

void Rasterizer::FillQuad(const Point (&quad)[4], const PixelRect& clip, SolidSink& sink) {
    // The narrow box of FillWith, with less around it: thick lines come by the thousand.
    PixelRect whole;
    if (!PixelBounds(quad, 4, whole)) return;
    const PixelRect box = whole.Intersect(clip);
    if (box.Empty()) return;
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    if (w > kNarrowWidth || h > kBandArea / (w + 2)) {
        const int start = 0;
        FillWith(quad, 4, &start, 1, clip, sink);
        return;
    }
    width = w;
    height = h;
    rowStride = w + 2;
    // Room for the cells stored by rows or by columns of rows padded to four.
    columnStride = (h + 3) & ~3;
    if (areas.size() < static_cast<size_t>(rowStride) * columnStride)
        areas.assign(static_cast<size_t>(rowStride) * columnStride, 0.f);
    ox = static_cast<float>(box.x0);
    oy = static_cast<float>(box.y0);
    const uint32_t* scaled = sink.OpaqueScaled();
    if (box == whole && scaled) {
        // Every corner lies in the box: no edge needs splitting or clipping. The cells go by
        // columns, so that the sweep sums four rows at once.
        AddQuadColumns(quad);
        SweepColumnsOpaque(box.y0, box.x0, sink, scaled);
        return;
    }
    for (int i = 0; i < 4; ++i) AddEdge<false>(quad[i], quad[(i + 1) & 3]);
    SweepNarrow(box.y0, box.x0, sink);
}

// The four edges of a quadrilateral whose corners lie in the box, one edge in each lane, row by
// row: each lane does AddLine's very operations for its edge (without clipping, cells by columns),
// and a row's cells take the edges' parts in the edges' order, so every cell sums the same values in
// the same order as when the edges are added one after another.
void Rasterizer::AddQuadColumns(const Point (&quad)[4]) {
    Floats ax, ay, bx, by;
    for (int i = 0; i < 4; ++i) {
        ax[i] = quad[i].x - ox;
        ay[i] = quad[i].y - oy;
        bx[i] = quad[(i + 1) & 3].x - ox;
        by[i] = quad[(i + 1) & 3].y - oy;
    }
    const Floats zero = {0.f, 0.f, 0.f, 0.f}, one = {1.f, 1.f, 1.f, 1.f}, half = {.5f, .5f, .5f, .5f};
    const Floats wmax = zero + static_cast<float>(width);
    // Every lane runs downwards; dir is the winding.
    const Ints down = ay > by;
    const Floats x0 = down ? bx : ax, y0 = down ? by : ay, x1 = down ? ax : bx, y1 = down ? ay : by;
    const Floats dir = down ? -one : one;
    // A flat edge adds nothing: its lane stays idle (and finite).
    const Ints flat = ay == by;
    const Floats dxdy = flat ? zero : (x1 - x0) / (y1 - y0);
    const Floats ys = y0, ye = y1;
    Floats x = x0 + (ys - y0) * dxdy;
    // Not negative: truncation is floor, and ceil is at most one step up from it.
    const Ints yi0 = __builtin_convertvector(ys, Ints);
    Ints yi1 = __builtin_convertvector(ye, Ints);
    yi1 -= __builtin_convertvector(yi1, Floats) < ye;
    yi1 = flat ? yi0 : yi1;
    const Floats xend = x0 + (ye - y0) * dxdy;  // the last row ends here exactly: no drift
    const int yStart = std::min(std::min(yi0[0], yi0[1]), std::min(yi0[2], yi0[3]));
    const int yEnd = std::max(std::max(yi1[0], yi1[1]), std::max(yi1[2], yi1[3]));
    float* const acc = areas.data();
    const std::ptrdiff_t pitch = columnStride;
    for (int y = yStart; y < yEnd; ++y) {
        const Ints row = {y, y, y, y};
        const Ints active = (row >= yi0) & (row < yi1);
        const int lanes = LaneMask(active);
        if (lanes == 0) continue;
        const Ints first = row == yi0, last = row == yi1 - 1;
        const Floats top = __builtin_convertvector(row, Floats), bottom = top + one;
        const Floats partialDy = Min(ye, bottom) - Max(ys, top);
        const Floats d = (first | last) ? partialDy * dir : dir;
        const Floats xnext = last ? xend : x + (first ? dxdy * partialDy : dxdy);
        // AddLine's row: the edge runs from x to xnext and covers d of the row's height.
        const Floats xa = Max(zero, Min(wmax, Min(xnext, x)));
        const Floats xb = Max(zero, Min(wmax, Max(xnext, x)));
        const Ints xai = __builtin_convertvector(xa, Ints);
        const Floats xaf = __builtin_convertvector(xai, Floats);
        Ints xbi = __builtin_convertvector(xb, Ints);
        xbi -= __builtin_convertvector(xbi, Floats) < xb;
        const Ints single = xbi <= xai + 1;
        alignas(16) float first0[4], first1[4], middle[4], beforeLast[4], lastCell[4];
        alignas(16) int32_t from[4], count[4];
        __builtin_memcpy(from, &xai, sizeof from);
        const Ints n = xbi - xai;
        __builtin_memcpy(count, &n, sizeof count);
        // Within one pixel column.
        const Floats xmf = half * (xa + xb) - xaf;
        Floats f0 = d - d * xmf, f1 = d * xmf;
        const int spread = lanes & ~LaneMask(single);
        if (spread != 0) {
            // Across two or more.
            const Floats xbc = __builtin_convertvector(xbi, Floats);
            const Floats s = one / (xb - xa);
            const Floats xaFrac = xa - xaf;
            const Floats a0 = half * s * (one - xaFrac) * (one - xaFrac);
            const Floats xbFrac = xb - xbc + one;
            const Floats am = half * s * xbFrac * xbFrac;
            const Floats a1 = s * (1.5f - xaFrac);
            const Floats a2 = a1 + __builtin_convertvector(n - 3, Floats) * s;
            f0 = single ? f0 : d * a0;
            f1 = single ? f1 : d * (n == 2 ? one - a0 - am : a1 - a0);
            const Floats m = d * s, p = d * (one - a2 - am), l = d * am;
            __builtin_memcpy(middle, &m, sizeof middle);
            __builtin_memcpy(beforeLast, &p, sizeof beforeLast);
            __builtin_memcpy(lastCell, &l, sizeof lastCell);
        }
        __builtin_memcpy(first0, &f0, sizeof first0);
        __builtin_memcpy(first1, &f1, sizeof first1);
        for (int bits = lanes; bits != 0; bits &= bits - 1) {
            const int i = __builtin_ctz(static_cast<unsigned>(bits));
            float* const cell = acc + y + static_cast<std::ptrdiff_t>(from[i]) * pitch;
            cell[0] += first0[i];
            cell[pitch] += first1[i];
            if (!(spread & (1 << i))) continue;
            const int k = count[i];
            if (k > 2) {
                for (int c = 2; c < k - 1; ++c) cell[c * pitch] += middle[i];
                cell[(k - 1) * pitch] += beforeLast[i];
            }
            cell[k * pitch] += lastCell[i];
        }
        x = active ? xnext : x;
    }
}

// A narrow box's row: every cell summed and cleared, every pixel's coverage emitted. Cells that no
// edge wrote hold zero, so each pixel's sum is the one the tracked sweep forms.
ORVANE_RASTER_INLINE void Rasterizer::SweepNarrow(int by, int bx, SolidSink& sink) {
    const int w = width, stride = rowStride;
    for (int y = 0; y < height; ++y) {
        float* row = areas.data() + static_cast<std::ptrdiff_t>(y) * stride;
        float sum = 0.f;
        // Blended as they come: no span to gather and scan.
        uint32_t* px = sink.Pixels(by + y, bx);
        for (int x = 0; x < w; ++x) {
            sum += row[x];
            row[x] = 0.f;
            const float cv = std::min(std::fabs(sum), 1.f);
            sink.BlendPixel(px[x], static_cast<uint8_t>(cv * 255.f + 0.5f));
        }
        row[w] = 0.f;
        row[w + 1] = 0.f;
    }
}

// SweepNarrow for an opaque colour over cells stored by columns: four rows are summed at once,
// each lane with the very operations of the row-by-row sweep. With SSE2 the four pixels are blended
// together in 16-bit channels, without a branch on the coverage: with both factors bytes, the
// colour scaled by k plus the pixel scaled by 255 - k carries into no other channel, and is the
// pixel itself for k = 0 and the colour for k = 255, as the blend of one pixel gives.
void Rasterizer::SweepColumnsOpaque(int by, int bx, const SolidSink& sink, const uint32_t* scaled) {
    const int w = width, h = height;
    const std::ptrdiff_t pitch = columnStride;
    float* const acc = areas.data();
    const uint32_t opaque = scaled[255];
    const Floats one = {1.f, 1.f, 1.f, 1.f}, full = {255.f, 255.f, 255.f, 255.f}, half = {.5f, .5f, .5f, .5f};
    const Ints magnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(0x80), all = _mm_set1_epi16(255);
    const __m128i color = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(opaque)), zero);
    // ScalePixel's rounding, per channel.
    const auto scale = [round](__m128i c, __m128i k) __attribute__((always_inline)) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, k), round);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    const auto blend4 = [&](uint32_t* const* px, int x, Ints k, int lanes) __attribute__((always_inline)) {
        // Each coverage in the four channels of its pixel: the first two pixels, the last two.
        const __m128i k2 = _mm_or_si128(reinterpret_cast<__m128i>(k), _mm_slli_epi32(reinterpret_cast<__m128i>(k), 16));
        const __m128i kLow = _mm_unpacklo_epi32(k2, k2), kHigh = _mm_unpackhi_epi32(k2, k2);
        const __m128i under = _mm_set_epi32(static_cast<int>(px[3][x]), static_cast<int>(px[2][x]),
                                            static_cast<int>(px[1][x]), static_cast<int>(px[0][x]));
        const __m128i low =
            _mm_add_epi16(scale(color, kLow), scale(_mm_unpacklo_epi8(under, zero), _mm_sub_epi16(all, kLow)));
        const __m128i high =
            _mm_add_epi16(scale(color, kHigh), scale(_mm_unpackhi_epi8(under, zero), _mm_sub_epi16(all, kHigh)));
        const __m128i out = _mm_packus_epi16(low, high);
        px[0][x] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
        if (lanes == 4) {
            px[1][x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(out, 0x55)));
            px[2][x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(out, 0xAA)));
            px[3][x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(out, 0xFF)));
        } else {
            alignas(16) uint32_t lane[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lane), out);
            for (int i = 1; i < lanes; ++i) px[i][x] = lane[i];
        }
    };
#else
    const auto blend = [ scaled, opaque ](uint32_t & px, uint32_t k) __attribute__((always_inline)) {
        if (k - 1u < 254u)
            px = scaled[k] + ScalePixel(px, 255u - k);
        else if (k != 0u)
            px = opaque;
    };
    const auto blend4 = [&](uint32_t* const* px, int x, Ints k, int lanes) __attribute__((always_inline)) {
        for (int i = 0; i < lanes; ++i) blend(px[i][x], static_cast<uint32_t>(k[i]));
    };
#endif
    for (int y0 = 0; y0 < h; y0 += 4) {
        const int lanes = std::min(4, h - y0);
        uint32_t* px[4];
        for (int i = 0; i < 4; ++i) px[i] = sink.Pixels(by + y0 + std::min(i, lanes - 1), bx);
        Floats sum = {0.f, 0.f, 0.f, 0.f};
        float* column = acc + y0;
        for (int x = 0; x < w; ++x, column += pitch) {
            Floats cells;
            __builtin_memcpy(&cells, column, sizeof cells);
            sum += cells;
            __builtin_memset(column, 0, sizeof cells);
            const Floats magnitudeOfSum = reinterpret_cast<Floats>(reinterpret_cast<Ints>(sum) & magnitude);
            const Floats cv = Min(one, magnitudeOfSum);
            // The coverage's byte, as the uint8_t of the row-by-row sweep takes it.
            const Ints k = __builtin_convertvector(cv * full + half, Ints) & 0xFF;
            blend4(px, x, k, lanes);
        }
        __builtin_memset(column, 0, 4 * sizeof(float));
        __builtin_memset(column + pitch, 0, 4 * sizeof(float));
    }
}

void Rasterizer::FillWith(const Point* pts, size_t nPts, const int* starts, size_t nStarts, const PixelRect& clip,
                          SolidSink& sink) {
    if (nPts < 3 || clip.Empty()) return;
    PixelRect box;
    if (!PixelBounds(pts, nPts, box)) return;
    box = box.Intersect(clip);
    if (box.Empty()) return;

    width = box.x1 - box.x0;
    rowStride = width + 2;
    const int bandRows = std::max(1, std::min(box.y1 - box.y0, kBandArea / rowStride));
    if (areas.size() < static_cast<size_t>(rowStride) * bandRows)
        areas.assign(static_cast<size_t>(rowStride) * bandRows, 0.f);
    if (rowFirst.size() < static_cast<size_t>(bandRows)) {
        rowFirst.resize(bandRows);
        rowLast.resize(bandRows);
    }
    if (coverage.size() < static_cast<size_t>(rowStride)) coverage.resize(rowStride);
    blocksPerRow = (rowStride + 15) >> 4;
    if (touchedBlocks.size() < static_cast<size_t>(blocksPerRow) * bandRows)
        touchedBlocks.assign(static_cast<size_t>(blocksPerRow) * bandRows, 0);

    const auto addEdges = [&]<bool KTrack>() {
        for (size_t c = 0; c < nStarts; ++c) {
            const size_t s = static_cast<size_t>(starts[c]);
            const size_t e = (c + 1 < nStarts) ? static_cast<size_t>(starts[c + 1]) : nPts;
            if (e - s < 2) continue;
            for (size_t i = s; i < e; ++i) {
                const Point& p0 = pts[i];
                const Point& p1 = (i + 1 < e) ? pts[i + 1] : pts[s];
                AddEdge<KTrack>(p0, p1);
            }
        }
    };
    if (width <= kNarrowWidth && bandRows == box.y1 - box.y0) {
        height = bandRows;
        ox = static_cast<float>(box.x0);
        oy = static_cast<float>(box.y0);
        addEdges.template operator()<false>();
        SweepNarrow(box.y0, box.x0, sink);
        return;
    }
    for (int by = box.y0; by < box.y1; by += bandRows) {
        height = std::min(bandRows, box.y1 - by);
        ox = static_cast<float>(box.x0);
        oy = static_cast<float>(by);
        std::fill(rowFirst.begin(), rowFirst.begin() + height, rowStride);
        std::fill(rowLast.begin(), rowLast.begin() + height, -1);
        addEdges.template operator()<true>();
        uint8_t* const cov = coverage.data();  // a local: byte stores may alias any member
        for (int y = 0; y < height; ++y) {
            const int lo = rowFirst[y], hi = rowLast[y];
            if (hi < lo) continue;
            float* row = areas.data() + static_cast<std::ptrdiff_t>(y) * rowStride;
            uint8_t* touched = touchedBlocks.data() + static_cast<std::ptrdiff_t>(y) * blocksPerRow;
            const int last = std::min(hi, width - 1);
            float sum = 0.f;
            int spanStart = lo;  // first pixel of the pending span (coverage in cov from index 0)
            int x = lo;
            auto flush = [&](int end) {
                if (end > spanStart) sink.Blend(by + y, box.x0 + spanStart, end - spanStart, cov);
            };
            while (x <= hi) {
                const int block = x >> 4;
                const int blockEnd = std::min((block + 1) << 4, hi + 1);
                if (!touched[block] && x == (block << 4)) {
                    // No edge in this block: every pixel has the running coverage.
                    const float cv = std::min(std::fabs(sum), 1.f);
                    const uint8_t c = static_cast<uint8_t>(cv * 255.f + 0.5f);
                    const int end = std::min(blockEnd, last + 1);
                    if (c == 0) {
                        flush(std::min(x, last + 1));
                        spanStart = blockEnd;
                    } else {
                        for (int i = x; i < end; ++i) cov[i - spanStart] = c;
                    }
                    x = blockEnd;
                    continue;
                }
                touched[block] = 0;
                const int stop = std::min(blockEnd, last + 1);
                for (; x < stop; ++x) {
                    sum += row[x];
                    row[x] = 0.f;
                    const float cv = std::min(std::fabs(sum), 1.f);
                    cov[x - spanStart] = static_cast<uint8_t>(cv * 255.f + 0.5f);
                }
                for (; x < blockEnd; ++x) {
                    sum += row[x];
                    row[x] = 0.f;
                }
            }
            flush(last + 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// PathBuilder

int PathBuilder::ArcSegments(float radius, float sweepRad) const {
    const float scale = std::max(std::fabs(xf.a) + std::fabs(xf.c), std::fabs(xf.b) + std::fabs(xf.d));
    const float rd = std::fabs(radius) * scale;
    const float sweep = std::fabs(sweepRad);
    if (rd <= tol || sweep <= 0.f) return 1;
    const float step = 2.f * std::acos(std::max(1.f - tol / rd, -1.f));
    const int n = static_cast<int>(std::ceil(sweep / std::max(step, 1e-4f)));
    const int minN = static_cast<int>(std::ceil(sweep / (2.f * kPi) * 8.f));
    return std::clamp(std::max(n, minN), 1, 4096);
}

// Vertices are pushed out slightly so that the chords' mean distance from the centre equals the
// radius (the polygon then has the circle's area to second order instead of falling short of it).
static float ChordCompensated(float r, float stepRad) {
    const float h = 0.5f * stepRad;
    return r * (1.f + h * h / 3.f);
}

void PathBuilder::ArcPoints(float cx, float cy, float r, float a1Rad, float sweepRad, int n, bool lineToFirst) {
    // The end points stay on the radius (they join straight edges or butt ends exactly); the
    // vertices between them are compensated.
    const float rc = ChordCompensated(r, std::fabs(sweepRad) / static_cast<float>(n));
    for (int i = 0; i <= n; ++i) {
        const float a = a1Rad + sweepRad * static_cast<float>(i) / static_cast<float>(n);
        const float rr = (i == 0 || i == n) ? r : rc;
        const Point p = xf.Apply(cx + rr * std::sin(a), cy - rr * std::cos(a));
        if (i == 0 && !lineToFirst)
            path.MoveTo(p);
        else
            path.LineTo(p);
    }
}

void PathBuilder::Polygon(const Point* pts, int n) {
    for (int i = 0; i < n; ++i) {
        const Point p = xf.Apply(pts[i].x, pts[i].y);
        if (i == 0)
            path.MoveTo(p);
        else
            path.LineTo(p);
    }
}

void PathBuilder::Rect(float l, float t, float r, float b) {
    const Point pts[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    Polygon(pts, 4);
}

void PathBuilder::RoundRect(float l, float t, float r, float b, float radius, bool reverse) {
    if (!(r > l) || !(b > t)) return;
    radius = std::clamp(radius, 0.f, 0.5f * std::min(r - l, b - t));
    if (radius <= 0.f) {
        if (reverse) {
            const Point pts[4] = {{l, t}, {l, b}, {r, b}, {r, t}};
            Polygon(pts, 4);
        } else {
            Rect(l, t, r, b);
        }
        return;
    }
    const float q = 0.5f * kPi;
    const int n = ArcSegments(radius, q);
    // Corners clockwise (in screen space): top-right, bottom-right, bottom-left, top-left.
    struct Corner {
        float cx, cy, a;
    };
    const Corner corners[4] = {{r - radius, t + radius, 0.f},
                               {r - radius, b - radius, q},
                               {l + radius, b - radius, 2.f * q},
                               {l + radius, t + radius, 3.f * q}};
    if (!reverse) {
        for (int k = 0; k < 4; ++k) ArcPoints(corners[k].cx, corners[k].cy, radius, corners[k].a, q, n, k > 0);
    } else {
        for (int k = 3; k >= 0; --k) ArcPoints(corners[k].cx, corners[k].cy, radius, corners[k].a + q, -q, n, k < 3);
    }
}

void PathBuilder::Circle(float cx, float cy, float r) {
    if (!(r > 0.f)) return;
    const float full = 2.f * kPi;
    const int n = std::max(ArcSegments(r, full), 8);
    r = ChordCompensated(r, full / static_cast<float>(n));
    for (int i = 0; i < n; ++i) {
        const float a = full * static_cast<float>(i) / static_cast<float>(n);
        const Point p = xf.Apply(cx + r * std::sin(a), cy - r * std::cos(a));
        if (i == 0)
            path.MoveTo(p);
        else
            path.LineTo(p);
    }
}

bool StrokeLineQuad(const Affine& xf, float x0, float y0, float x1, float y1, float width, Point (&quad)[4]) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.f) || !(width > 0.f)) return false;
    const float nx = -dy / len * 0.5f * width, ny = dx / len * 0.5f * width;
    quad[0] = xf.Apply(x0 + nx, y0 + ny);
    quad[1] = xf.Apply(x1 + nx, y1 + ny);
    quad[2] = xf.Apply(x1 - nx, y1 - ny);
    quad[3] = xf.Apply(x0 - nx, y0 - ny);
    return true;
}

void PathBuilder::StrokeLine(float x0, float y0, float x1, float y1, float width) {
    Point quad[4];
    if (!StrokeLineQuad(xf, x0, y0, x1, y1, width, quad)) return;
    path.MoveTo(quad[0]);
    for (int i = 1; i < 4; ++i) path.LineTo(quad[i]);
}

void PathBuilder::StrokeArc(float cx, float cy, float r, float a1Deg, float sweepDeg, float width) {
    if (!(width > 0.f) || !(r > 0.f) || !(sweepDeg > 0.f)) return;
    const float a1 = a1Deg * kPi / 180.f;
    const float sw = sweepDeg * kPi / 180.f;
    const float ro = r + 0.5f * width;
    const float ri = std::max(r - 0.5f * width, 0.f);
    const int n = ArcSegments(ro, sw);
    ArcPoints(cx, cy, ro, a1, sw, n, false);
    if (ri > 0.f)
        ArcPoints(cx, cy, ri, a1 + sw, -sw, n, true);
    else
        path.LineTo(xf.Apply(cx, cy));
}

}  // namespace iplug::igraphics::raster
