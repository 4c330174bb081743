// The drawing surface: a design canvas (for the editor 1400 x 910 units) rendered by the portable
// software rasteriser into a 32-bit pixel buffer at draw scale x screen scale. Drawing code works
// in design units only. A surface without a window renders offscreen; a platform window presents
// the same buffer (see GetCanvas).
#pragma once

#include "framework/graphics/Font.h"
#include "framework/graphics/IGraphicsStructs.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Raster.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace iplug::igraphics {

class IGraphics
{
public:
  /// A surface of width x height design units at the given draw scale, screen scale 1.
  IGraphics(int width, int height, int fps = 60, float drawScale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Size and scale -------------------------------------------------------------------------

  /// Logical (design) size in units.
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  /// Scale of the monitor (1 for 96 dpi, 2 for a doubled display).
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  /// Window size in unscaled screen units: logical size x draw scale, rounded.
  int WindowWidth() const;
  int WindowHeight() const;
  /// Size of the pixel buffer: logical size x draw scale x screen scale, rounded.
  int PixelWidth() const { return mCanvas.width; }
  int PixelHeight() const { return mCanvas.height; }

  /// Limits of the draw scale; the smaller value becomes the minimum whatever the order.
  void SetScaleConstraints(float lo, float hi);
  float GetMinScale() const { return mMinScale; }
  float GetMaxScale() const { return mMaxScale; }
  /// Sets the logical size and the draw scale (clamped to the constraints) and reallocates the
  /// pixel buffer. needsPlatformResize tells a window whether it must resize itself.
  virtual void Resize(int width, int height, float drawScale, bool needsPlatformResize = true);
  /// Sets the monitor scale and reallocates the pixel buffer.
  virtual void SetScreenScale(float scale);

  /// Module handle of the library (HINSTANCE on Windows) used to find resources.
  void SetWinModuleHandle(void* handle) { mModuleHandle = handle; }
  void* GetWinModuleHandle() const { return mModuleHandle; }

  // ---- Pixel buffer ---------------------------------------------------------------------------

  /// The premultiplied 0xAARRGGBB buffer, PixelWidth x PixelHeight.
  const raster::Canvas& GetCanvas() const { return mCanvas; }
  uint32_t GetPixel(int x, int y) const { return mCanvas.Row(y)[x]; }
  /// Writes the buffer as an RGBA PNG file.
  bool WritePNG(const char* path) const;

  // ---- Clipping and transforms ----------------------------------------------------------------

  /// Restricts drawing to a rectangle (design units, mapped by the current transform and rounded
  /// outwards to whole pixels). An empty rectangle removes the restriction.
  void PathClipRegion(const IRECT& r = IRECT());
  /// Fills the clip region with a colour, replacing what was there (no blending).
  void Clear(const IColor& color);

  void PathTransformSave();
  void PathTransformRestore();
  void PathTransformReset();
  void PathTransformTranslate(float x, float y);
  void PathTransformScale(float x, float y);
  void PathTransformScale(float s) { PathTransformScale(s, s); }
  /// Rotation in degrees, clockwise on screen.
  void PathTransformRotate(float degrees);

  // ---- Vector drawing (design units, angles in degrees clockwise from 12 o'clock) -------------

  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr);
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr, float thickness = 1.f);
  void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f, const IBlend* pBlend = nullptr);
  void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f, const IBlend* pBlend = nullptr,
                     float thickness = 1.f);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* pBlend = nullptr);
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* pBlend = nullptr, float thickness = 1.f);
  /// Line with butt ends.
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* pBlend = nullptr,
                float thickness = 1.f);
  /// Arc of radius r from a1 clockwise to a2 (a2 < a1 wraps round; a sweep of 360 or more draws the
  /// whole circle), stroked with butt ends.
  void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* pBlend = nullptr,
               float thickness = 1.f);
  /// Pie sector from the centre, same angle rules as DrawArc.
  void FillArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* pBlend = nullptr);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* pBlend = nullptr);
  /// Polygon with the non-zero rule.
  void FillPolygon(const IColor& color, const float* x, const float* y, int n, const IBlend* pBlend = nullptr);

  // ---- Text -----------------------------------------------------------------------------------

  /// Draws a line of UTF-8 text aligned in a rectangle; an empty string or an unknown font draws nothing.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend = nullptr);
  /// Width of a text in design units; bounds receives the aligned text box inside the rectangle.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;

  // ---- Bitmaps --------------------------------------------------------------------------------

  /// Draws the bitmap's pixels from the source offset (srcX, srcY) into bounds, one image pixel
  /// per design unit (at the bitmap's own scale), under the current transform.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* pBlend = nullptr);
  /// Draws the whole bitmap scaled into bounds (x and y scaled independently).
  void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds, const IBlend* pBlend = nullptr);

  // ---- Resources ------------------------------------------------------------------------------

  /// Registers a font under an id from a resource (or, failing that, a file path).
  bool LoadFont(const char* fontID, const char* fileNameOrResID);
  /// Registers a font under an id from bytes that outlive the surface.
  bool LoadFont(const char* fontID, const void* data, size_t size);
  /// Loads a PNG from a resource (or, failing that, a file path). At a screen scale above 1 (or a
  /// target scale above 1) a variant named "name@2x.png" is looked for first. A missing name
  /// yields an invalid bitmap.
  IBitmap LoadBitmap(const char* fileNameOrResID, int nStates = 1, bool framesAreHorizontal = false,
                     int targetScale = 0);
  /// Wraps pixels in memory (straight RGBA or RGB) as a bitmap.
  static IBitmap MakeBitmap(int w, int h, int channels, const uint8_t* pixels, const char* name = "");
  const FontFace* GetFont(const std::string& fontID) const;

protected:
  /// Called after the pixel buffer was reallocated (a window re-creates its presentation image).
  virtual void OnBufferResized() {}

private:
  void AllocateBuffer();
  raster::Affine DeviceTransform() const;
  void FillPath(const IColor& color, const IBlend* pBlend);
  float ArcSweep(float a1, float a2) const;
  void DrawBitmapRegion(const APIBitmap& image, float sx0, float sy0, float sx1, float sy1, const IRECT& dest,
                        const IBlend* pBlend);

  int mWidth, mHeight, mFPS;
  float mDrawScale = 1.f, mScreenScale = 1.f;
  float mMinScale = 0.1f, mMaxScale = 10.f;
  void* mModuleHandle = nullptr;

  std::vector<uint32_t> mPixels;
  raster::Canvas mCanvas;
  raster::PixelRect mClip;
  raster::Affine mTransform;
  std::vector<raster::Affine> mTransformStack;

  raster::Path mPath;
  raster::Rasterizer mRasterizer;
  std::map<std::string, std::shared_ptr<FontFace>> mFonts;
};

} // namespace iplug::igraphics
