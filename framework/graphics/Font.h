// TrueType faces rasterised with stb_truetype, with a glyph cache per face and pixel size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace iplug::igraphics {

/// One rasterised glyph: an 8-bit coverage mask and its offset from the pen position on the baseline.
struct GlyphBitmap {
    int w = 0, h = 0;
    int xoff = 0, yoff = 0;
    std::vector<uint8_t> mask;
};

/// Horizontal positions at which glyphs are cached within one pixel.
inline constexpr int kGlyphSubpixelSteps = 4;

class FontFace {
public:
    /// Parses a font from bytes that outlive the face (embedded resources).
    static std::shared_ptr<FontFace> FromStaticMemory(const void* data, size_t size);
    ~FontFace();

    /// Scale from font units to pixels for a text size (ascender to descender) in pixels.
    float ScaleForSize(float size) const;
    /// Ascender and descender in font units (descender negative).
    int Ascent() const { return ascent; }
    int Descent() const { return descent; }
    int UnitsPerEm() const { return unitsPerEm; }

    int GlyphIndex(uint32_t codepoint) const;
    /// Advance width of a glyph in font units.
    int Advance(int glyph) const;
    /// Kerning between two glyphs in font units.
    int Kern(int glyph1, int glyph2) const;
    /// Sum of advances and kerning of a UTF-8 string in font units.
    float MeasureUnits(const char* utf8) const;

    /// Cached coverage mask of a glyph at a scale and horizontal subpixel step (0..kGlyphSubpixelSteps-1).
    const GlyphBitmap& Glyph(int glyph, float scale, int subpixel) const;

    /// Decodes the next code point of a UTF-8 string; invalid bytes yield U+FFFD.
    static uint32_t NextCodepoint(const char*& s);

private:
    FontFace() = default;
    bool Init(const uint8_t* data, size_t size);

    struct Impl;
    std::unique_ptr<Impl> impl;
    int ascent = 0, descent = 0, lineGap = 0, unitsPerEm = 0;
    mutable std::unordered_map<uint32_t, int> glyphIndex;
    mutable std::unordered_map<int, int> advance;
    mutable std::unordered_map<uint64_t, int> kern;
    mutable std::unordered_map<uint64_t, GlyphBitmap> glyphs;
};

}  // namespace iplug::igraphics
