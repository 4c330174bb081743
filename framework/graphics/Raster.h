// Portable software rasteriser: polygons in device pixels are turned into exact per-pixel area
// coverage (signed-area accumulation, non-zero winding) and composited into a 32-bit buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace iplug::igraphics::raster {

struct Point {
    float x = 0.f, y = 0.f;
};

/// 2-D affine map: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, e = 0.f, f = 0.f;

    Point Apply(float x, float y) const { return {a * x + c * y + e, b * x + d * y + f}; }
    /// The map that applies `inner` first, then this one.
    Affine Compose(const Affine& inner) const {
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,     a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.e + c * inner.f + e, b * inner.e + d * inner.f + f};
    }
};

/// Half-open integer pixel rectangle [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect Intersect(const PixelRect& o) const {
        const PixelRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
        return r.Empty() ? PixelRect{} : r;
    }
    bool operator==(const PixelRect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

/// A 32-bit pixel buffer: premultiplied alpha, each pixel 0xAARRGGBB in a native uint32_t
/// (bytes B, G, R, A in memory on little-endian machines, the layout X11 and GDI present).
struct Canvas {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int stride = 0;  // in pixels
    uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

/// Polygons in device space; every contour is implicitly closed.
class Path {
public:
    void Clear() {
        pts.clear();
        starts.clear();
    }
    void MoveTo(Point p) {
        starts.push_back(static_cast<int>(pts.size()));
        pts.push_back(p);
    }
    void LineTo(Point p) {
        if (starts.empty()) starts.push_back(0);
        pts.push_back(p);
    }
    bool IsEmpty() const { return pts.empty(); }
    const std::vector<Point>& Points() const { return pts; }
    const std::vector<int>& Starts() const { return starts; }

private:
    std::vector<Point> pts;
    std::vector<int> starts;
};

class SolidSink;

/// Computes exact area coverage of a path under the non-zero rule, clipped to a pixel rectangle, and
/// blends a solid colour by it. Reusable: keeps its scratch buffers between calls.
class Rasterizer {
public:
    void Fill(const Path& path, const PixelRect& clip, SolidSink& sink);
    /// The same for one closed quadrilateral, without a path (many thick lines of one colour).
    void FillQuad(const Point (&quad)[4], const PixelRect& clip, SolidSink& sink);

private:
    void FillWith(const Point* pts, std::size_t nPts, const int* starts, std::size_t nStarts, const PixelRect& clip,
                  SolidSink& sink);
    template <bool KTrack>
    void AddEdge(Point p0, Point p1);
    template <bool KTrack>
    void AddLine(float x0, float y0, float x1, float y1);
    void AddQuadColumns(const Point (&quad)[4]);
    void SweepNarrow(int by, int bx, SolidSink& sink);
    void SweepColumnsOpaque(int by, int bx, const SolidSink& sink, const uint32_t* scaled);

    std::vector<float> areas;
    std::vector<int> rowFirst, rowLast;  // the cells each row's edges touched, first to last
    std::vector<uint8_t> coverage;
    // One flag per 16 accumulation cells: set where an edge wrote. Runs of untouched blocks have a
    // constant coverage (0 outside, full inside), which the sweep skips or fills without summing.
    std::vector<uint8_t> touchedBlocks;
    int blocksPerRow = 0;
    int width = 0, height = 0, rowStride = 0;
    int columnStride = 0;  // cells between columns when stored by columns (rows padded to four lanes)
    float ox = 0.f, oy = 0.f;
};

// Compositing helpers (premultiplied source-over).

/// Premultiplied 0xAARRGGBB of a straight-alpha colour with an extra alpha weight 0..1.
uint32_t PremultiplyColor(int a, int r, int g, int b, float weight = 1.f);

/// Scales all four channels of a packed pixel by k/255 with correct rounding.
inline uint32_t ScalePixel(uint32_t px, uint32_t k) {
    uint32_t rb = (px & 0x00FF00FFu) * k + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((px >> 8) & 0x00FF00FFu) * k + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

/// Premultiplied source-over of one pixel.
inline uint32_t BlendOver(uint32_t dst, uint32_t src) {
    const uint32_t sa = src >> 24;
    if (sa == 255u) return src;
    if (src == 0u) return dst;
    return src + ScalePixel(dst, 255u - sa);
}

/// ScalePixel(color, k) for every coverage k: worth computing once for many small fills of one colour.
struct CoverageColors {
    uint32_t scaled[256];
    explicit CoverageColors(uint32_t premulColor) {
        for (uint32_t k = 0; k < 256u; ++k) scaled[k] = ScalePixel(premulColor, k);
    }
};

/// Fills spans with one premultiplied colour (its scaled values from `table` when given).
class SolidSink final {
public:
    SolidSink(const Canvas& canvas, uint32_t premulColor, const CoverageColors* table = nullptr)
        : canvas(canvas), color(premulColor), table(table) {}
    /// Blends the coverage of one row: n values (0..255) for pixels x .. x + n - 1 of row y.
    void Blend(int y, int x, int n, const uint8_t* coverage);
    /// What Blend does to one pixel of coverage k.
    void BlendPixel(uint32_t& px, uint32_t k) const {
        if (k == 255u)
            px = (color >> 24) == 255u ? color : color + ScalePixel(px, 255u - (color >> 24));
        else if (k != 0u)
            px = BlendOver(px, table ? table->scaled[k] : ScalePixel(color, k));
    }
    uint32_t* Pixels(int y, int x) const { return canvas.Row(y) + x; }
    /// The scaled values of an opaque colour, where a pixel of coverage k becomes scaled[k] plus
    /// itself scaled by 255 - k (for k = 255 that is the colour); null otherwise.
    const uint32_t* OpaqueScaled() const { return (color >> 24) == 255u && table ? table->scaled : nullptr; }

private:
    Canvas canvas;
    uint32_t color;
    const CoverageColors* table;
};

/// The four corners of a thick segment with butt ends (design units mapped by `xf`); false when it
/// has no length or width.
bool StrokeLineQuad(const Affine& xf, float x0, float y0, float x1, float y1, float width, Point (&quad)[4]);

/// Appends line, arc and round-rectangle outlines (in design units, mapped by an affine) to a path.
class PathBuilder {
public:
    PathBuilder(Path& path, const Affine& xf, float tolerancePx = 0.02f) : path(path), xf(xf), tol(tolerancePx) {}

    /// Number of segments for an arc of the given radius (design units) and sweep (radians).
    int ArcSegments(float radius, float sweepRad) const;
    void Polygon(const Point* pts, int n);
    void Rect(float l, float t, float r, float b);
    void RoundRect(float l, float t, float r, float b, float radius, bool reverse = false);
    void Circle(float cx, float cy, float r);
    /// A thick segment with butt ends.
    void StrokeLine(float x0, float y0, float x1, float y1, float width);
    /// A thick circular arc with butt ends; angles in degrees clockwise from 12 o'clock, a1 to a1 + sweep.
    void StrokeArc(float cx, float cy, float r, float a1Deg, float sweepDeg, float width);

private:
    void ArcPoints(float cx, float cy, float r, float a1Rad, float sweepRad, int n, bool lineToFirst);
    Path& path;
    Affine xf;
    float tol;
};

}  // namespace iplug::igraphics::raster
