// Decoded images (the pixels behind IBitmap handles), their area-filtered resampling cache,
// and PNG decoding and encoding.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"
#include "framework/graphics/Raster.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace iplug::igraphics {

/// An image resampled for one placement on the device: premultiplied pixels of the integer pixel
/// rectangle (x0, y0, w, h) relative to the placement's integer origin, edge coverage included.
struct ResampledTile {
    int w = 0, h = 0;
    bool opaque = false;
    std::vector<uint32_t> px;
};

/// Placement key: source rectangle in image pixels and destination rectangle in device pixels,
/// the destination given by its fractional origin within its first pixel and its size.
struct TileKey {
    int32_t q[8] = {};
    bool operator==(const TileKey& o) const {
        for (int i = 0; i < 8; ++i)
            if (q[i] != o.q[i]) return false;
        return true;
    }
};

/// Immutable decoded image with premultiplied 0xAARRGGBB pixels. Shared by all IBitmap handles
/// loaded from the same name; resampled copies are cached per target placement.
class APIBitmap {
public:
    APIBitmap(int w, int h, std::vector<uint32_t> premulPixels, bool hasAlpha);

    int Width() const { return w; }
    int Height() const { return h; }
    /// Whether any pixel is less than opaque.
    bool HasAlpha() const { return hasAlpha; }

    /// Resampled copy of the source rectangle (sx0, sy0)-(sx1, sy1) (image pixels) for a device
    /// rectangle (dx0, dy0)-(dx1, dy1). The tile's pixel (0, 0) is device pixel (floor dx0, floor dy0).
    /// Area filtering (the image integrated under a tent two device pixels wide when reducing, linear
    /// interpolation when enlarging) keeps strong reductions free of aliasing; results are cached.
    std::shared_ptr<const ResampledTile> GetTile(float sx0, float sy0, float sx1, float sy1, float dx0, float dy0,
                                                 float dx1, float dy1) const;

    /// Number of cached tiles (for tests).
    size_t CachedTileCount() const;

private:
    std::shared_ptr<const ResampledTile> Resample(const TileKey& key) const;

    int w, h;
    std::vector<uint32_t> px;
    bool hasAlpha;

    struct CacheEntry {
        TileKey key;
        std::shared_ptr<const ResampledTile> tile;
        uint64_t lastUse = 0;
    };
    mutable std::mutex mutex;
    mutable std::vector<CacheEntry> cache;
    mutable uint64_t useCounter = 0;
};

/// Decoded image with straight (not premultiplied) 8-bit RGBA pixels.
struct DecodedImage {
    int w = 0, h = 0;
    int channels = 0;  // channels of the encoded image
    std::vector<uint8_t> rgba;
};

bool DecodeImage(const void* data, size_t size, DecodedImage& out);

/// Makes a shared image from straight RGBA (channels = 4) or RGB (channels = 3) pixels.
std::shared_ptr<APIBitmap> MakeAPIBitmap(int w, int h, int channels, const uint8_t* pixels);

/// Writes 8-bit pixels (1 to 4 channels, straight alpha) as a PNG file.
bool WritePNGFile(const char* path, int w, int h, int channels, const uint8_t* data, int strideBytes);
/// Writes a premultiplied canvas as an RGBA PNG file (alpha un-premultiplied).
bool WriteCanvasPNG(const char* path, const raster::Canvas& canvas);

/// Composites a resampled tile whose pixel (0, 0) lies on device pixel (ox, oy), clipped.
void BlitTile(const raster::Canvas& canvas, const ResampledTile& tile, int ox, int oy, const raster::PixelRect& clip,
              float weight);

}  // namespace iplug::igraphics
