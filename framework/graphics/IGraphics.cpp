/*
 * Draws vector shapes, text and bitmaps given in design units into a premultiplied pixel buffer. A
 * change of size or scale goes through AllocateBuffer, which rebuilds the canvas and opens the
 * clip, and then through OnScaleChanged. DeviceTransform joins the current transform with the
 * total scale. Shapes are built as a path already in device pixels and FillPath rasterises it,
 * while glyph masks and image tiles are blended without a path. All drawing shares the current
 * clip, so clip and transform must be set before the draw calls they should affect. Decoded images
 * are shared by every surface through a mutex-guarded cache.
 */
#include "framework/graphics/IGraphics.h"

#include "framework/graphics/Resources.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace iplug::igraphics {

using raster::Affine;
using raster::PathBuilder;
using raster::PixelRect;

// ---------------------------------------------------------------------------------------------
// IBitmap

IBitmap::IBitmap(std::shared_ptr<const APIBitmap> decoded) : image(std::move(decoded)) {
    // A null image, as a failed decode gives, leaves w and h at their initial values.
    if (image) {
        w = image->Width();
        h = image->Height();
    }
}

namespace {

/// Decoded images shared between surfaces while any handle refers to them, keyed by resource name.
std::mutex& ImageCacheMutex() {
    static std::mutex m;
    return m;
}
// Read or change the map only while holding ImageCacheMutex. The pointers are weak, so an entry
// does not keep its pixels alive, and one whose image has gone stays in the map until the same
// name is loaded again.
std::map<std::string, std::weak_ptr<const APIBitmap>>& ImageCache() {
    static std::map<std::string, std::weak_ptr<const APIBitmap>> c;
    return c;
}

std::shared_ptr<const APIBitmap> DecodeToBitmap(const void* data, size_t size) {
    DecodedImage img;
    if (!DecodeImage(data, size, img)) return nullptr;
    return MakeAPIBitmap(img.w, img.h, 4, img.rgba.data());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Surface

IGraphics::IGraphics(int width, int height, float drawScale)
    : width(std::max(width, 1)), height(std::max(height, 1)), drawScale(drawScale > 0.f ? drawScale : 1.f) {
    // The screen scale is still 1 and no listener is set yet, so this first allocation notifies
    // nobody. The draw scale is not clamped here, because the constraints apply from the first
    // Resize or ResizePixels.
    AllocateBuffer();
}

IGraphics::~IGraphics() = default;

void IGraphics::AllocateBuffer() {
    // Single precision, rounded half away from zero: 910 x 0.65 gives 592 like the editor's size policy.
    int pw = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * drawScale * screenScale)));
    int ph = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * drawScale * screenScale)));
    // An exact size from ResizePixels overrides the product of size and scales, which rounding
    // could leave a pixel off the real window.
    if (fixedPixelWidth > 0 && fixedPixelHeight > 0) pw = fixedPixelWidth, ph = fixedPixelHeight;
    // Every pixel returns to transparent black, so the contents must be redrawn after each
    // allocation. The canvas is rebuilt next because assign may move the storage it points to.
    pixels.assign(static_cast<size_t>(pw) * ph, 0u);
    canvas = raster::Canvas{pixels.data(), pw, ph, pw};
    clip = PixelRect{0, 0, pw, ph};
    // Called last, so the listener already sees the new canvas and its size.
    if (bufferResized) bufferResized();
}

void IGraphics::SetScaleConstraints(float lo, float hi) {
    // Only the limits change here; the current draw scale is left as it is until the next Resize
    // or ResizePixels clamps it.
    minScale = std::min(lo, hi);
    maxScale = std::max(lo, hi);
}

void IGraphics::Resize(int newWidth, int newHeight, float newDrawScale) {
    newDrawScale = std::clamp(newDrawScale, minScale, maxScale);
    // While an exact pixel size is in force, even unchanged values go on, because the buffer has
    // to return to the size computed from the scales.
    if (newWidth == width && newHeight == height && newDrawScale == drawScale && !fixedPixelWidth) return;
    fixedPixelWidth = fixedPixelHeight = 0;
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    drawScale = newDrawScale;
    AllocateBuffer();
    OnScaleChanged();
}

void IGraphics::SetScreenScale(float scale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(scale > 0.f) || (scale == screenScale && !fixedPixelWidth)) return;
    fixedPixelWidth = fixedPixelHeight = 0;
    screenScale = scale;
    AllocateBuffer();
    OnScaleChanged();
}

void IGraphics::ResizePixels(int pixelWidth, int pixelHeight, float newDrawScale, float newScreenScale) {
    newDrawScale = std::clamp(newDrawScale, minScale, maxScale);
    // An unusable screen scale keeps the present one instead of failing the whole call.
    if (!(newScreenScale > 0.f)) newScreenScale = screenScale;
    pixelWidth = std::max(pixelWidth, 1), pixelHeight = std::max(pixelHeight, 1);
    // Repeating the same request returns here, which keeps the drawn pixels and does not call the
    // listener again.
    if (pixelWidth == fixedPixelWidth && pixelHeight == fixedPixelHeight && newDrawScale == drawScale &&
        newScreenScale == screenScale)
        return;
    fixedPixelWidth = pixelWidth, fixedPixelHeight = pixelHeight;
    drawScale = newDrawScale, screenScale = newScreenScale;
    AllocateBuffer();
    OnScaleChanged();
}

// The total scale is applied outside the current transform, so translations stay in design units:
// moving by 10 units at total scale 2 shifts the drawing by 20 pixels.
Affine IGraphics::DeviceTransform() const {
    const float s = GetTotalScale();
    const Affine base{s, 0.f, 0.f, s, 0.f, 0.f};
    return base.Compose(transform);
}

// ---- Clipping and transforms ------------------------------------------------------------------

void IGraphics::PathClipRegion(const IRECT& r) {
    // The rectangle is mapped once, with the transform in force now; later transform changes do
    // not move the clip.
    clip = r.Empty() ? PixelRect{0, 0, canvas.width, canvas.height} : ToPixelRect(r);
}

PixelRect IGraphics::ToPixelRect(const IRECT& r) const {
    const PixelRect full{0, 0, canvas.width, canvas.height};
    if (r.Empty()) return {};
    const Affine t = DeviceTransform();
    // All four corners are mapped and their extremes taken, since a negative scale swaps the
    // edges.
    const raster::Point c[4] = {t.Apply(r.L, r.T), t.Apply(r.R, r.T), t.Apply(r.R, r.B), t.Apply(r.L, r.B)};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Snap edges that lie within a hair of a pixel border onto it before rounding outwards.
    auto lo = [](float v) { return static_cast<int>(std::floor(v + 1e-3f)); };
    // For example, a right edge at 10.0004 gives 10 and not 11, and a left edge at 9.9996 gives 10
    // and not 9. Without this, float error would add a row or column of pixels.
    auto hi = [](float v) { return static_cast<int>(std::ceil(v - 1e-3f)); };
    PixelRect pr{lo(x0), lo(y0), hi(x1), hi(y1)};
    return pr.Intersect(full);
}

void IGraphics::Clear(const IColor& color) {
    const uint32_t c = raster::PremultiplyColor(color.A, color.R, color.G, color.B);
    for (int y = clip.y0; y < clip.y1; ++y) std::fill(canvas.Row(y) + clip.x0, canvas.Row(y) + clip.x1, c);
}

void IGraphics::PathTransformSave() {
    // Only the transform is saved; the clip region is not part of the stack.
    transformStack.push_back(transform);
}

void IGraphics::PathTransformRestore() {
    if (transformStack.empty()) {
        // A restore without a matching save resets to the identity.
        transform = Affine{};
        return;
    }
    transform = transformStack.back();
    transformStack.pop_back();
}

void IGraphics::PathTransformTranslate(float x, float y) {
    // Composes inside the existing transform, so order matters: after a scale by 2, a translation
    // by 10 moves the drawing by 20 units.
    transform = transform.Compose(Affine{1.f, 0.f, 0.f, 1.f, x, y});
}

void IGraphics::PathTransformScale(float x, float y) {
    transform = transform.Compose(Affine{x, 0.f, 0.f, y, 0.f, 0.f});
}

// ---- Vector drawing ---------------------------------------------------------------------------

void IGraphics::FillPath(const IColor& color) {
    if (path.IsEmpty()) return;
    const uint32_t c = raster::PremultiplyColor(color.A, color.R, color.G, color.B);
    // A fully transparent colour cannot change a pixel, so rasterising is skipped, but the path is
    // still cleared below.
    if (c != 0u) {
        raster::SolidSink sink(canvas, c);
        rasterizer.Fill(path, clip, sink);
    }
    path.Clear();
}

float IGraphics::ArcSweep(float a1, float a2) const {
    float da = a2 - a1;
    // Catches NaN, which would pass both tests below, and stops an infinite angle from counting as
    // a full circle.
    if (!std::isfinite(da)) return 0.f;
    // Below this line the difference is under 360 either way, so one added turn is enough: from
    // 350 to 10 gives -340, then a sweep of 20.
    if (std::fabs(da) >= 360.f) return 360.f;
    while (da < 0.f) da += 360.f;
    return da;
}

void IGraphics::FillRect(const IColor& color, const IRECT& b) {
    path.Clear();
    // The builder applies the device transform as it adds points, so FillPath needs no transform
    // of its own.
    PathBuilder(path, DeviceTransform()).Rect(b.L, b.T, b.R, b.B);
    FillPath(color);
}

void IGraphics::FillRoundRect(const IColor& color, const IRECT& b, float cornerRadius) {
    path.Clear();
    PathBuilder(path, DeviceTransform()).RoundRect(b.L, b.T, b.R, b.B, cornerRadius);
    FillPath(color);
}

void IGraphics::DrawRoundRect(const IColor& color, const IRECT& b, float cornerRadius, float thickness) {
    if (!(thickness > 0.f) || b.Empty()) return;
    const float h = 0.5f * thickness;
    path.Clear();
    PathBuilder pb(path, DeviceTransform());
    // The stroke is centred on the rectangle's edge. With thickness 2 and radius 5, the outer
    // outline grows by 1 with radius 6 and the inner one shrinks by 1 with radius 4. Square
    // corners stay square on the outside.
    pb.RoundRect(b.L - h, b.T - h, b.R + h, b.B + h, cornerRadius > 0.f ? cornerRadius + h : 0.f);
    // A rectangle no wider or higher than the stroke has no room for an opening, so it is filled
    // solid.
    if (b.W() > thickness && b.H() > thickness)
        pb.RoundRect(b.L + h, b.T + h, b.R - h, b.B - h, std::max(cornerRadius - h, 0.f), true);
    FillPath(color);
}

void IGraphics::FillCircle(const IColor& color, float cx, float cy, float r) {
    path.Clear();
    PathBuilder(path, DeviceTransform()).Circle(cx, cy, r);
    FillPath(color);
}

void IGraphics::DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness) {
    path.Clear();
    PathBuilder(path, DeviceTransform()).StrokeLine(x1, y1, x2, y2, thickness);
    FillPath(color);
}

void IGraphics::DrawLines(const IColor& color, const float* coords, int nLines, float thickness) {
    // Each line is filled on its own (where lines overlap they blend twice, as DrawLine would);
    // the colour, its scaled values and the transform are worked out once for all of them.
    if (nLines <= 0) return;
    const uint32_t c = raster::PremultiplyColor(color.A, color.R, color.G, color.B);
    if (c == 0u) return;
    const Affine xf = DeviceTransform();
    // Declared before the sink, which is handed a pointer to it, so the table lives as long as the
    // sink does.
    std::optional<raster::CoverageColors> table;
    if (nLines >= 8) table.emplace(c);  // 256 products: paid back after a few lines
    raster::SolidSink sink(canvas, c, table ? &*table : nullptr);
    raster::Point quad[4];
    // The coordinates advance by four even when a line yields no quad, which keeps later lines
    // aligned with their values.
    for (int i = 0; i < nLines; ++i, coords += 4)
        if (raster::StrokeLineQuad(xf, coords[0], coords[1], coords[2], coords[3], thickness, quad))
            rasterizer.FillQuad(quad, clip, sink);
}

void IGraphics::DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, float thickness) {
    path.Clear();
    PathBuilder(path, DeviceTransform()).StrokeArc(cx, cy, r, a1, ArcSweep(a1, a2), thickness);
    FillPath(color);
}

void IGraphics::FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3) {
    const raster::Point pts[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
    path.Clear();
    PathBuilder(path, DeviceTransform()).Polygon(pts, 3);
    FillPath(color);
}

// ---- Text -------------------------------------------------------------------------------------

const FontFace* IGraphics::GetFont(const std::string& fontID) const {
    // The map owns the face. LoadFont under the same id replaces it, so do not keep the pointer
    // across such a call.
    auto it = fonts.find(fontID);
    return it == fonts.end() ? nullptr : it->second.get();
}

float IGraphics::MeasureText(const IText& text, const char* str, IRECT& bounds) const {
    const FontFace* font = GetFont(text.font);
    if (!font || !str || !*str || !(text.size > 0.f)) {
        // With nothing to measure, the box collapses to a point at the centre of the rectangle.
        bounds = IRECT(bounds.MW(), bounds.MH(), bounds.MW(), bounds.MH());
        return 0.f;
    }
    const float scale = font->ScaleForSize(text.size);
    const float w = font->MeasureUnits(str) * scale;
    float x = bounds.L;
    // A text 40 wide in a rectangle from 0 to 100 starts at 30 when centred and at 60 when aligned
    // far. Text wider than the rectangle runs past it, as nothing is shortened here.
    if (text.align == EAlign::Center) x = bounds.MW() - 0.5f * w;
    if (text.align == EAlign::Far) x = bounds.R - w;
    const float top = bounds.MH() - 0.5f * text.size;
    bounds = IRECT(x, top, x + w, top + text.size);
    return w;
}

void IGraphics::DrawText(const IText& text, const char* str, const IRECT& bounds) {
    if (!str || !*str || !(text.size > 0.f)) return;
    const FontFace* font = GetFont(text.font);
    if (!font) return;
    const uint32_t color = raster::PremultiplyColor(text.fgColor.A, text.fgColor.R, text.fgColor.G, text.fgColor.B);
    if (color == 0u) return;

    // Layout in design units: the text box (ascender to descender) is text.size high.
    const float scaleDesign = font->ScaleForSize(text.size);
    // A copy, because MeasureText overwrites its bounds and the baseline below still needs the
    // original rectangle.
    IRECT box = bounds;
    MeasureText(text, str, box);
    const float x = box.L;
    const float asc = static_cast<float>(font->Ascent()) * scaleDesign;
    const float desc = static_cast<float>(font->Descent()) * scaleDesign;
    // Descent is negative below the baseline. With an ascent of 10 and a descent of -3 the
    // baseline lies 3.5 under the middle, so the text box reaches 6.5 to either side of it.
    const float baseline = bounds.MH() + 0.5f * (asc + desc);

    // Rasterise at the device size; the baseline is snapped to a pixel row, pen positions keep
    // quarter-pixel precision.
    const Affine t = DeviceTransform();
    // The lengths of the transformed axes: the vertical one sets the glyph size, the horizontal
    // one the advances and kerning.
    const float sy = std::sqrt(t.c * t.c + t.d * t.d);
    const float sx = std::sqrt(t.a * t.a + t.b * t.b);
    if (!(sy > 0.f) || !(sx > 0.f)) return;
    const float scalePx = scaleDesign * sy;
    const float advScale = scaleDesign * sx;
    const raster::Point origin = t.Apply(x, baseline);
    const int baseY = static_cast<int>(std::lround(origin.y));
    float pen = origin.x;
    int prev = -1;
    // NextCodepoint moves s past the bytes it reads, so the loop has no step of its own.
    for (const char* s = str; *s;) {
        const int g = font->GlyphIndex(FontFace::NextCodepoint(s));
        if (prev >= 0) pen += static_cast<float>(font->Kern(prev, g)) * advScale;
        prev = g;
        float fl = std::floor(pen);
        int sub = static_cast<int>(std::lround((pen - fl) * kGlyphSubpixelSteps));
        // With four steps, a pen at 10.9 rounds to step 4 of pixel 10, which is step 0 of pixel
        // 11. The pen itself is never rounded, so errors do not add up along the line.
        if (sub >= kGlyphSubpixelSteps) {
            sub = 0;
            fl += 1.f;
        }
        const GlyphBitmap& gb = font->Glyph(g, scalePx, sub);
        // Advances before the empty-glyph test, so that a space still moves the pen.
        pen += static_cast<float>(font->Advance(g)) * advScale;
        if (gb.w == 0) continue;
        const int gx = static_cast<int>(fl) + gb.xoff;
        const int gy = baseY + gb.yoff;
        const PixelRect r = PixelRect{gx, gy, gx + gb.w, gy + gb.h}.Intersect(clip);
        if (r.Empty()) continue;
        for (int yy = r.y0; yy < r.y1; ++yy) {
            uint32_t* dst = canvas.Row(yy);
            // Shifted back by gx so that the mask can be indexed with the canvas column xx.
            const uint8_t* m = gb.mask.data() + static_cast<size_t>(yy - gy) * gb.w - gx;
            for (int xx = r.x0; xx < r.x1; ++xx) {
                const uint32_t cov = m[xx];
                if (!cov) continue;
                dst[xx] = raster::BlendOver(dst[xx], cov == 255u ? color : raster::ScalePixel(color, cov));
            }
        }
    }
}

// ---- Bitmaps ----------------------------------------------------------------------------------

void IGraphics::DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY) {
    const APIBitmap* image = bitmap.GetAPIBitmap();
    if (!image || bounds.Empty()) return;
    float sx0 = static_cast<float>(srcX), sy0 = static_cast<float>(srcY);
    float sx1 = sx0 + bounds.W(), sy1 = sy0 + bounds.H();
    IRECT dest = bounds;
    // Only the part of the image under the rectangle is drawn; beyond the image nothing is.
    const float W = static_cast<float>(image->Width()), H = static_cast<float>(image->Height());
    // Each cut of the source moves the matching edge of dest by the same amount, keeping one image
    // pixel per unit. With srcX -10, bounds from 0 to 50 and an image 30 wide, dest becomes 10 to
    // 40 and the source 0 to 30.
    if (sx0 < 0.f) {
        dest.L -= sx0;
        sx0 = 0.f;
    }
    if (sy0 < 0.f) {
        dest.T -= sy0;
        sy0 = 0.f;
    }
    if (sx1 > W) {
        dest.R -= sx1 - W;
        sx1 = W;
    }
    if (sy1 > H) {
        dest.B -= sy1 - H;
        sy1 = H;
    }
    // Also ends the call when the offset lies wholly beyond the image, since the cuts then leave
    // the source range reversed.
    if (!(sx1 > sx0) || !(sy1 > sy0) || dest.Empty()) return;
    DrawBitmapRegion(*image, sx0, sy0, sx1, sy1, dest);
}

void IGraphics::DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds) {
    const APIBitmap* image = bitmap.GetAPIBitmap();
    if (!image || bounds.Empty()) return;
    DrawBitmapRegion(*image, 0.f, 0.f, static_cast<float>(image->Width()), static_cast<float>(image->Height()), bounds);
}

void IGraphics::DrawBitmapRegion(const APIBitmap& image, float sx0, float sy0, float sx1, float sy1,
                                 const IRECT& dest) {
    // The surface only translates and scales; a mirrored transform draws no bitmap.
    const Affine t = DeviceTransform();
    if (!(t.a > 0.f) || !(t.d > 0.f)) return;
    // Two corners are enough because nothing here rotates.
    const raster::Point p0 = t.Apply(dest.L, dest.T), p1 = t.Apply(dest.R, dest.B);
    // Skip the resampling of anything that cannot reach the clip region.
    if (p1.x <= static_cast<float>(clip.x0) || p0.x >= static_cast<float>(clip.x1) ||
        p1.y <= static_cast<float>(clip.y0) || p0.y >= static_cast<float>(clip.y1))
        return;
    auto tile = image.GetTile(sx0, sy0, sx1, sy1, p0.x, p0.y, p1.x, p1.y);
    if (!tile) return;
    // GetTile received the exact device corners, so the tile only needs the whole pixel that holds
    // its top left corner.
    BlitTile(canvas, *tile, static_cast<int>(std::floor(p0.x)), static_cast<int>(std::floor(p0.y)), clip, 1.f);
}

// ---- Resources --------------------------------------------------------------------------------

bool IGraphics::LoadFont(const char* fontID, const char* resourceFileName) {
    const ResourceData res = FindResourceByFileName(resourceFileName);
    auto face = res && fontID ? FontFace::FromStaticMemory(res.data, res.size) : nullptr;
    // A failed load leaves a font already registered under this id in place.
    if (!face) return false;
    fonts[fontID] = std::move(face);
    return true;
}

IBitmap IGraphics::LoadBitmap(const char* resourceFileName) {
    if (!resourceFileName || !*resourceFileName) return {};
    const std::string key = ResourceNameForFileName(resourceFileName);
    {
        // The lock covers only the lookup, so decoding does not hold up other threads. Two threads
        // may then decode the same image; the later one takes over the entry and the earlier copy
        // lives on with its handles.
        std::lock_guard<std::mutex> lock(ImageCacheMutex());
        auto it = ImageCache().find(key);
        if (it != ImageCache().end()) {
            // An expired entry gives null here and the image is decoded again.
            if (auto image = it->second.lock()) return IBitmap(image);
        }
    }
    const ResourceData res = FindResourceByFileName(resourceFileName);
    std::shared_ptr<const APIBitmap> image = res ? DecodeToBitmap(res.data, res.size) : nullptr;
    // Failures are not cached, so the next call tries again.
    if (!image) return {};
    std::lock_guard<std::mutex> lock(ImageCacheMutex());
    ImageCache()[key] = image;
    return IBitmap(image);
}

}  // namespace iplug::igraphics
