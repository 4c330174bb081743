// The drawing surface: a design canvas (for the editor 1400 x 910 units) rendered by the portable
// software rasteriser into a 32-bit pixel buffer at draw scale x screen scale. Drawing code works
// in design units only. A surface without a window renders offscreen; a platform window presents
// the same buffer (see GetCanvas).
#pragma once

#include "framework/graphics/Font.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/ICornerResizerControl.h"
#include "framework/graphics/IGraphicsStructs.h"
#include "framework/graphics/ITextEntry.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Raster.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace iplug {
class IParam;
class IPlugAPIBase;
}  // namespace iplug

namespace iplug::igraphics {

class IGraphics {
public:
    /// A surface of width x height design units at the given draw scale, screen scale 1.
    IGraphics(int width, int height, float drawScale = 1.f);
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // ---- Size and scale -------------------------------------------------------------------------

    /// Logical (design) size in units.
    int Width() const { return width; }
    int Height() const { return height; }
    float GetDrawScale() const { return drawScale; }
    float GetTotalScale() const { return drawScale * screenScale; }
    /// Size of the pixel buffer: logical size x draw scale x screen scale, rounded.
    int PixelWidth() const { return canvas.width; }
    int PixelHeight() const { return canvas.height; }

    /// Limits of the draw scale; the smaller value becomes the minimum whatever the order.
    void SetScaleConstraints(float lo, float hi);
    /// Sets the logical size and the draw scale (clamped to the constraints) and reallocates the
    /// pixel buffer.
    void Resize(int width, int height, float drawScale);
    /// Sets the monitor scale and reallocates the pixel buffer.
    void SetScreenScale(float scale);
    /// Sets both scales with a pixel buffer of exactly the given size: a window's size in physical
    /// pixels, which the product of design size and scales only approximates. The logical size stays.
    void ResizePixels(int pixelWidth, int pixelHeight, float drawScale, float screenScale);
    /// Who decides a scale the editor asks for itself (its corner resizer): while set, the surface
    /// does not change its own size but hands the wanted draw scale on; the size comes back later
    /// (a host that accepts it), or never. The handler fits the scale to its size limits.
    void SetScaleRequestHandler(std::function<void(float)> handler) { scaleRequest = std::move(handler); }
    /// Called whenever the pixel buffer changed size (a window follows it).
    void SetBufferResizedListener(std::function<void()> listener) { bufferResized = std::move(listener); }

    // ---- Pixel buffer ---------------------------------------------------------------------------

    /// The premultiplied 0xAARRGGBB buffer, PixelWidth x PixelHeight.
    const raster::Canvas& GetCanvas() const { return canvas; }
    uint32_t GetPixel(int x, int y) const { return canvas.Row(y)[x]; }

    // ---- Clipping and transforms ----------------------------------------------------------------

    /// Restricts drawing to a rectangle (design units, mapped by the current transform and rounded
    /// outwards to whole pixels). An empty rectangle removes the restriction.
    void PathClipRegion(const IRECT& r = IRECT());
    /// Fills the clip region with a colour, replacing what was there (no blending).
    void Clear(const IColor& color);

    void PathTransformSave();
    void PathTransformRestore();
    void PathTransformTranslate(float x, float y);
    void PathTransformScale(float x, float y);
    void PathTransformScale(float s) { PathTransformScale(s, s); }

    // ---- Vector drawing (design units, angles in degrees clockwise from 12 o'clock) -------------

    void FillRect(const IColor& color, const IRECT& bounds);
    void FillRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f);
    void DrawRoundRect(const IColor& color, const IRECT& bounds, float cornerRadius = 5.f, float thickness = 1.f);
    void FillCircle(const IColor& color, float cx, float cy, float r);
    /// Line with butt ends.
    void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, float thickness = 1.f);
    /// Many lines of one colour and thickness, each as DrawLine draws it, in order. Four floats
    /// (x1, y1, x2, y2) per line.
    void DrawLines(const IColor& color, const float* coords, int nLines, float thickness = 1.f);
    /// Arc of radius r from a1 clockwise to a2 (a2 < a1 wraps round; a sweep of 360 or more draws the
    /// whole circle), stroked with butt ends.
    void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, float thickness = 1.f);
    void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3);

    // ---- Text -----------------------------------------------------------------------------------

    /// Draws a line of UTF-8 text aligned in a rectangle; an empty string or an unknown font draws nothing.
    void DrawText(const IText& text, const char* str, const IRECT& bounds);
    /// Width of a text in design units; bounds receives the aligned text box inside the rectangle.
    float MeasureText(const IText& text, const char* str, IRECT& bounds) const;

    // ---- Bitmaps --------------------------------------------------------------------------------

    /// Draws the bitmap's pixels from the source offset (srcX, srcY) into bounds, one image pixel
    /// per design unit, under the current transform.
    void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY);
    /// Draws the whole bitmap scaled into bounds (x and y scaled independently).
    void DrawFittedBitmap(const IBitmap& bitmap, const IRECT& bounds);

    // ---- Resources ------------------------------------------------------------------------------

    /// Registers a font under an id from a resource of the library, by its file name.
    bool LoadFont(const char* fontID, const char* resourceFileName);
    /// Loads a PNG from a resource of the library, by its file name. A missing name yields an invalid
    /// bitmap.
    IBitmap LoadBitmap(const char* resourceFileName);
    const FontFace* GetFont(const std::string& fontID) const;

    // ---- The plug-in behind the surface ------------------------------------------------------------

    /// The plug-in whose parameters the controls edit; null draws and edits without one.
    void SetDelegate(iplug::IPlugAPIBase* plug) { delegate = plug; }
    const iplug::IParam* GetParamFromDelegate(int paramIdx) const;

    // ---- Controls (IGraphicsControls.cpp) ---------------------------------------------------------

    /// Takes ownership of a control; later controls draw on top and receive the mouse first.
    IControl* AttachControl(IControl* control, int tag = kNoTag);
    /// Takes ownership of the corner resizer, which is hit-tested before every control.
    void AttachCornerResizer(ICornerResizerControl* control);
    int NControls() const { return static_cast<int>(controls.size()); }
    IControl* GetControl(int idx) const;
    /// The control attached with a tag, or null.
    IControl* GetControlWithTag(int tag) const;
    ICornerResizerControl* GetCornerResizer() const { return cornerResizer.get(); }

    /// The tooltip of the control under the pointer ("" when none).
    const char* GetTooltip() const;
    /// The topmost control that takes the mouse at a point (the corner resizer first), or null.
    IControl* GetMouseControl(float x, float y) const;

    // ---- Parameter values between controls, plug-in and host ---------------------------------------

    /// A control's value goes to its parameter and the host, and to every other control of that
    /// parameter. Values sent during one press, one wheel burst or one typed entry form one edit:
    /// the host sees gesture begin, the values, gesture end.
    void SendControlValueToParam(IControl& control);
    /// A parameter changed elsewhere (host, state): every control of it shows the value; nothing is sent.
    void SetControlValueFromDelegate(int paramIdx, double normalizedValue);
    /// Ends every open edit gesture.
    void EndParamGestures();

    // ---- Events from the platform window, in design units --------------------------------------

    void OnMouseDown(float x, float y, const IMouseMod& mod);
    void OnMouseUp(float x, float y, const IMouseMod& mod);
    void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
    void OnMouseDblClick(float x, float y, const IMouseMod& mod);
    /// The pointer moved with no button held.
    void OnMouseOver(float x, float y, const IMouseMod& mod);
    /// The pointer left the window.
    void OnMouseOut();
    void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
    /// A key press; true when the open text entry took it.
    bool OnKeyDown(const IKeyPress& key);
    /// Called on the editor's timer: a wheel burst ends after kWheelGestureQuietSeconds without a notch.
    void OnIdle();
    static constexpr double kWheelGestureQuietSeconds = 0.25;
    /// The monotonic clock in seconds that times wheel bursts (replaceable for tests).
    void SetClock(std::function<double()> now) { clock = std::move(now); }

    // ---- Cursor and resize gesture ------------------------------------------------------------------

    /// Sets the cursor the window shows over the surface; returns the previous one.
    ECursor SetMouseCursor(ECursor cursor);
    ECursor GetMouseCursor() const { return cursor; }
    /// From now until the button is released, dragging scales the interface.
    void StartResizeGesture();
    /// A resize the editor asks for itself (its corner resizer): goes to the scale request handler if
    /// there is one; otherwise resizes and tells the plug-in the rounded window size in pixels.
    void ResizeFromUI(int width, int height, float drawScale);
    bool IsResizing() const { return resizing; }

    // ---- Tooltip ------------------------------------------------------------------------------------

    /// Shows a tooltip near the design point (x, y), above every control and inside the surface. Its
    /// text keeps one on-screen size at every draw scale. An empty text or no font hides it.
    void ShowTooltip(const char* text, float x, float y);
    void HideTooltip();
    bool IsTooltipShown() const { return !tooltipText.empty(); }
    /// On-screen text size of tooltips, in pixels at screen scale 1.
    static constexpr float kTooltipTextSize = 13.f;

    // ---- Text entry ---------------------------------------------------------------------------------

    void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                         int maxLength = ITextEntry::kMaxLength);
    ITextEntry* GetTextEntry() const { return textEntry.get(); }
    /// Closes the text entry without changing anything.
    void CancelTextEntry();

    // ---- Drawing the controls -----------------------------------------------------------------------

    /// Whether any control (or the text entry, or the tooltip) waits to be drawn.
    bool IsDirty() const;
    /// The pixels drawn since the last call, which a window must present, as separate rectangles
    /// (overlapping ones merged), so that a window presents only what changed; empties the drawn region.
    std::vector<raster::PixelRect> TakeDrawnRegions();
    /// Redraws what changed: each dirty control's rectangle, with every control that overlaps it.
    void Draw();
    /// Redraws every control.
    void DrawAll();

private:
    void AllocateBuffer();
    void OnScaleChanged();
    void DrawControlsIn(const IRECT& area);
    void DrawControls();
    void DrawTooltip();
    void AddDrawnRegion(const raster::PixelRect& r);
    void EndWheelGesture();
    // The control under a press takes the mouse until the release; null when none is there.
    IControl* BeginPress(float x, float y);
    void CommitTextEntry();
    void UpdateResize(float x, float y);
    double Now() const;
    raster::Affine DeviceTransform() const;
    void FillPath(const IColor& color);
    float ArcSweep(float a1, float a2) const;
    void DrawBitmapRegion(const APIBitmap& image, float sx0, float sy0, float sx1, float sy1, const IRECT& dest);

    int width, height;
    float drawScale = 1.f, screenScale = 1.f;
    float minScale = 0.1f, maxScale = 10.f;
    // An exact buffer size from ResizePixels; 0 while the buffer follows the scales.
    int fixedPixelWidth = 0, fixedPixelHeight = 0;
    std::function<void(float)> scaleRequest;

    std::vector<uint32_t> pixels;
    raster::Canvas canvas;
    raster::PixelRect clip;
    raster::Affine transform;
    std::vector<raster::Affine> transformStack;

    raster::Path path;
    raster::Rasterizer rasterizer;
    std::map<std::string, std::shared_ptr<FontFace>> fonts;

    // Controls and interaction.
    enum class EInteraction { None, Press, Wheel, Entry };
    iplug::IPlugAPIBase* delegate = nullptr;
    std::vector<std::unique_ptr<IControl>> controls;
    std::unique_ptr<ICornerResizerControl> cornerResizer;
    std::unique_ptr<ITextEntry> textEntry;
    IControl* mouseCapture = nullptr;
    IControl* mouseOver = nullptr;
    IControl* wheelControl = nullptr;
    EInteraction interaction = EInteraction::None;
    std::vector<int> openGestures;
    std::function<double()> clock;
    double lastWheelTime = 0.0;
    bool allDirty = true;
    bool textEntryDirty = false;
    ECursor cursor = ECursor::ARROW;
    bool resizing = false;
    float lastDownX = 0.f, lastDownY = 0.f;
    float resizeStartX = 0.f, resizeStartY = 0.f, resizeStartScale = 1.f;

    std::function<void()> bufferResized;
    std::string tooltipText;
    IRECT tooltipRect;
    bool tooltipDirty = false;
    std::vector<raster::PixelRect> drawnRects;

    // Kept pixels of controls with a static layer: the control's pixel rectangle after its static
    // part, and under it.
    struct StaticLayer {
        const IControl* control = nullptr;
        raster::PixelRect rect;
        std::vector<uint32_t> pixels, under;
        bool valid = false;
    };
    std::vector<StaticLayer> staticLayers;
    StaticLayer* LayerOf(const IControl* control);
    /// Draws a control's static part in the clip region, keeping it when `keep`, or puts back the
    /// kept one when it was drawn over the same pixels.
    void DrawStaticPart(IControl& control, bool keep);
    void KeepLayer(StaticLayer& layer);
    void RestoreLayer(const StaticLayer& layer, const raster::PixelRect& part);
    void InvalidateLayers();

    // Kept drawings of controls that name their state (GetDrawKey): the pixels of their drawn
    // rectangle under and after Draw, for that state.
    struct KeptDrawing {
        const IControl* control = nullptr;
        std::string key;
        raster::PixelRect rect;
        std::vector<uint32_t> under, drawn;
        bool valid = false;
    };
    std::vector<KeptDrawing> keptDrawings;
    std::string drawKey;
    /// Draws a control, or puts back its kept drawing when its state and the pixels under it match.
    void DrawControl(IControl& control);
    KeptDrawing& KeptDrawingOf(const IControl* control);
    raster::PixelRect ToPixelRect(const IRECT& r) const;
};

}  // namespace iplug::igraphics
