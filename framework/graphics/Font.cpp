/*
 * Parses TrueType data with stb_truetype and serves glyph numbers, metrics and coverage masks from
 * caches. A text is decoded one code point at a time, and each becomes a glyph number that keys
 * the advance, kerning and mask lookups. Metrics are in font units; ScaleForSize gives the factor
 * that turns them into pixels. The const lookups fill their caches without a lock, so calls on one
 * face must not overlap between threads.
 */
#include "framework/graphics/Font.h"

#include <cmath>
#include <cstring>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace iplug::igraphics {

struct FontFace::Impl {
    stbtt_fontinfo info{};
};

// Defined where Impl is complete, as unique_ptr needs the full type to delete it.
FontFace::~FontFace() = default;

bool FontFace::Init(const uint8_t* data, size_t size) {
    if (!data || size < 12 || size > 0x7fffffffu) return false;
    impl = std::make_unique<Impl>();
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, data, offset)) return false;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &lineGap);
    // ScaleForSize divides by this height, so a face without a positive one is refused here.
    if (ascent - descent <= 0) return false;
    const float emScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.f);
    // The scale for an em of one pixel is the inverse of the units per em: 0.001 gives 1000,
    // rounded to absorb float error.
    unitsPerEm = emScale > 0.f ? static_cast<int>(std::lround(1.f / emScale)) : 0;
    return true;
}

std::shared_ptr<FontFace> FontFace::FromStaticMemory(const void* data, size_t size) {
    std::shared_ptr<FontFace> f(new FontFace());
    if (!f->Init(static_cast<const uint8_t*>(data), size)) return nullptr;
    return f;
}

float FontFace::ScaleForSize(float size) const {
    return size / static_cast<float>(ascent - descent);
}

int FontFace::GlyphIndex(uint32_t codepoint) const {
    auto it = glyphIndex.find(codepoint);
    if (it != glyphIndex.end()) return it->second;
    const int g = stbtt_FindGlyphIndex(&impl->info, static_cast<int>(codepoint));
    glyphIndex.emplace(codepoint, g);
    return g;
}

int FontFace::Advance(int glyph) const {
    auto it = advance.find(glyph);
    if (it != advance.end()) return it->second;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl->info, glyph, &adv, &lsb);
    advance.emplace(glyph, adv);
    return adv;
}

int FontFace::Kern(int glyph1, int glyph2) const {
    // Each glyph fills its own half, so the pair is ordered: (1, 2) gives 0x0000000100000002 and
    // (2, 1) a different key.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(glyph1)) << 32) | static_cast<uint32_t>(glyph2);
    auto it = kern.find(key);
    if (it != kern.end()) return it->second;
    const int k = stbtt_GetGlyphKernAdvance(&impl->info, glyph1, glyph2);
    kern.emplace(key, k);
    return k;
}

uint32_t FontFace::NextCodepoint(const char*& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    uint32_t c = *p++;
    int extra = 0;
    if (c < 0x80u)
        extra = 0;
    else if ((c & 0xE0u) == 0xC0u) {
        c &= 0x1Fu;
        extra = 1;
    } else if ((c & 0xF0u) == 0xE0u) {
        c &= 0x0Fu;
        extra = 2;
    } else if ((c & 0xF8u) == 0xF0u) {
        c &= 0x07u;
        extra = 3;
    } else {
        s = reinterpret_cast<const char*>(p);
        return 0xFFFDu;
    }
    for (int i = 0; i < extra; ++i) {
        // A byte that does not continue the sequence is left unread, so a text cut off inside a
        // character still stops at its terminating zero.
        if ((*p & 0xC0u) != 0x80u) {
            s = reinterpret_cast<const char*>(p);
            return 0xFFFDu;
        }
        // Six bits join per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        c = (c << 6) | (*p++ & 0x3Fu);
    }
    s = reinterpret_cast<const char*>(p);
    return c;
}

float FontFace::MeasureUnits(const char* utf8) const {
    float w = 0.f;
    int prev = -1;
    for (const char* s = utf8; s && *s;) {
        const int g = GlyphIndex(NextCodepoint(s));
        if (prev >= 0) w += static_cast<float>(Kern(prev, g));
        w += static_cast<float>(Advance(g));
        prev = g;
    }
    return w;
}

const GlyphBitmap& FontFace::Glyph(int glyph, float scale, int subpixel) const {
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, 4);
    const uint64_t key = (static_cast<uint64_t>(scaleBits) << 32) | (static_cast<uint64_t>(glyph & 0xFFFFFF) << 4) |
                         static_cast<uint64_t>(subpixel & 15);
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    // Emptying the cache destroys the masks handed out before, so a returned reference must not be
    // kept across another call to Glyph.
    if (glyphs.size() > 8192) glyphs.clear();
    GlyphBitmap gb;
    const float shift = static_cast<float>(subpixel) / static_cast<float>(kGlyphSubpixelSteps);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&impl->info, glyph, scale, scale, shift, 0.f, &x0, &y0, &x1, &y1);
    gb.w = std::max(0, x1 - x0);
    gb.h = std::max(0, y1 - y0);
    gb.xoff = x0;
    gb.yoff = y0;
    // Glyphs without pixels, such as a space, and those with a side of 4096 or more are cached
    // with an empty mask, so they are not rasterised on later calls.
    if (gb.w > 0 && gb.h > 0 && gb.w < 4096 && gb.h < 4096) {
        gb.mask.assign(static_cast<size_t>(gb.w) * gb.h, 0);
        stbtt_MakeGlyphBitmapSubpixel(&impl->info, gb.mask.data(), gb.w, gb.h, gb.w, scale, scale, shift, 0.f, glyph);
    } else {
        gb.w = gb.h = 0;
    }
    return glyphs.emplace(key, std::move(gb)).first->second;
}

}  // namespace iplug::igraphics
