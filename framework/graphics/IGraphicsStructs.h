// Value types of the drawing layer: rectangles, colours, blends, text styles and bitmap handles.
// Everything here is in design units (the editor canvas), never in device pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace iplug::igraphics {

/// Axis-aligned rectangle (left, top, right, bottom), y growing downwards.
struct IRECT {
    float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

    constexpr IRECT() = default;
    constexpr IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

    constexpr float W() const { return R - L; }
    constexpr float H() const { return B - T; }
    constexpr float MW() const { return 0.5f * (L + R); }
    constexpr float MH() const { return 0.5f * (T + B); }
    constexpr bool Empty() const { return !(R > L) || !(B > T); }

    /// Half-open containment: L <= x < R and T <= y < B, false for an empty rectangle.
    constexpr bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }

    constexpr IRECT GetTranslated(float dx, float dy) const { return {L + dx, T + dy, R + dx, B + dy}; }
    constexpr IRECT GetPadded(float p) const { return {L - p, T - p, R + p, B + p}; }
    constexpr IRECT GetInset(float p) const { return {L + p, T + p, R - p, B - p}; }
    IRECT Intersect(const IRECT& o) const {
        IRECT r{std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B)};
        if (r.Empty()) return {};
        return r;
    }
    IRECT Union(const IRECT& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B)};
    }
    constexpr bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
};

/// Colour with straight (not premultiplied) alpha, each channel 0..255, given as (A, R, G, B).
struct IColor {
    int A = 255, R = 0, G = 0, B = 0;

    constexpr IColor() = default;
    constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
    constexpr IColor WithAlpha(int a) const { return {a, R, G, B}; }
    constexpr bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
};

inline constexpr IColor kColorTransparent{0, 0, 0, 0};
inline constexpr IColor kColorBlack{255, 0, 0, 0};
inline constexpr IColor kColorWhite{255, 255, 255, 255};

/// Mouse cursors a control may ask the platform window for.
enum class ECursor { ARROW, SIZENWSE, IBEAM };

/// Horizontal text alignment in a rectangle: Near = left edge, Far = right edge.
enum class EAlign { Near, Center, Far };

/// Text style: size in design units (the height from the font's ascender to its descender),
/// colour, font id and alignment; the text is centred vertically in its rectangle.
struct IText {
    float size = 14.f;
    IColor fgColor = kColorBlack;
    std::string font;
    EAlign align = EAlign::Center;

    IText() = default;
    IText(float size, const IColor& color, const char* font = nullptr, EAlign align = EAlign::Center)
        : size(size), fgColor(color), font(font ? font : ""), align(align) {}
};

class APIBitmap;

/// Handle to a decoded image shared between all handles that were copied from one another.
/// Copying a handle never copies pixels. A default-constructed handle (or one returned for a name
/// that was not found) is invalid and draws nothing.
class IBitmap {
public:
    IBitmap() = default;
    explicit IBitmap(std::shared_ptr<const APIBitmap> image);

    bool IsValid() const { return static_cast<bool>(image); }
    /// Width and height of the whole image in pixels.
    int W() const { return w; }
    int H() const { return h; }
    const APIBitmap* GetAPIBitmap() const { return image.get(); }

private:
    std::shared_ptr<const APIBitmap> image;
    int w = 0, h = 0;
};

}  // namespace iplug::igraphics
