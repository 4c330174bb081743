/*
 * Puts an IGraphics surface into a child window of the host, or runs it without a window. Open
 * builds the surface, creates the window, lays out the controls and shows the first frame; Pump
 * must then be called regularly to dispatch events, run idle work and copy redrawn regions to the
 * window. Input handlers convert pixels to design units, forward to the surface and finish in
 * AfterEvent.
 */
#include "framework/graphics/EditorWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace iplug::igraphics {

EditorWindow::EditorWindow(MakeGraphicsFunc makeGraphics, LayoutFunc layout, Clock clock)
    : makeGraphics(std::move(makeGraphics)), layout(std::move(layout)), clock(std::move(clock)) {}

EditorWindow::~EditorWindow() {
    Close();
}

const char* EditorWindow::NativeApi() {
#ifdef _WIN32
    return "win32";
#else
    return "x11";
#endif
}

// The size is remembered even while no surface exists, so it can be set before opening; Make then
// applies it to the new surface.
void EditorWindow::SetSurfaceSize(int newPixelWidth, int newPixelHeight, float newDrawScale, float newScreenScale) {
    hasSize = true;
    pixelWidth = newPixelWidth, pixelHeight = newPixelHeight;
    drawScale = newDrawScale, screenScale = newScreenScale;
    if (graphics) graphics->ResizePixels(pixelWidth, pixelHeight, drawScale, screenScale);
}

float EditorWindow::WindowScreenScale() const {
    // Zero means there is no window to ask.
    return window ? window->ScreenScale() : 0.f;
}

// Closes first, so opening again replaces the old surface and window. Returns null when there is
// no factory function or it yields nothing.
IGraphics* EditorWindow::Make() {
    Close();
    graphics.reset(makeGraphics ? makeGraphics() : nullptr);
    if (!graphics) return nullptr;
    if (hasSize) graphics->ResizePixels(pixelWidth, pixelHeight, drawScale, screenScale);
    return graphics.get();
}

IGraphics* EditorWindow::Open(uintptr_t parent) {
    if (!Make()) return nullptr;
    window = platform::OpenChildWindow(parent, graphics->PixelWidth(), graphics->PixelHeight(), *this);
    if (!window) {
        graphics.reset();
        return nullptr;
    }
    queries = platform::MakeWindowQueries(*window);
    // Installed before the layout runs, so a resize made by the layout already reaches the window.
    graphics->SetBufferResizedListener([this] { FollowBuffer(); });
    if (layout) layout(graphics.get());
    FollowBuffer();
    // The first frame is drawn and presented before Show, so the window does not come up with
    // nothing drawn.
    graphics->DrawAll();
    PresentDrawn();
    window->Show(true);
    return graphics.get();
}

IGraphics* EditorWindow::OpenOffscreen() {
    if (!Make()) return nullptr;
    if (layout) layout(graphics.get());
    graphics->DrawAll();
    // Without a window these regions have nowhere to go, so the list is emptied and dropped.
    graphics->TakeDrawnRegions();
    return graphics.get();
}

void EditorWindow::Close() {
    if (graphics) {
        // Open gestures are ended while the controls still exist, and the listener is removed so
        // that teardown can't call back into FollowBuffer.
        graphics->EndParamGestures();
        graphics->SetBufferResizedListener(nullptr);
    }
    queries.reset();
    window.reset();
    // Controls go before the surface; nothing of them may outlive it.
    graphics.reset();
    buttonDown = pointerInside = keyboardTaken = false;
    cursor = ECursor::ARROW;
}

void EditorWindow::Pump() {
    if (!graphics) return;
    if (window && !window->DispatchEvents()) {
        // The connection to the window system is gone: nothing can be shown any more.
        queries.reset();
        window.reset();
    }
    // Dispatched events run callbacks that may close the editor, so the surface is checked again.
    if (!graphics) return;
    graphics->OnIdle();
    // The tooltip waits until the pointer has rested inside for the delay with no button held.
    if (pointerInside && !buttonDown && !graphics->IsTooltipShown() && clock() - lastMoveTime >= kTooltipDelaySeconds)
        graphics->ShowTooltip(graphics->GetTooltip(), lastX, lastY);
    if (graphics->IsDirty()) graphics->Draw();
    PresentDrawn();
}

void EditorWindow::PresentDrawn() {
    // Taken even when there is no window, so regions don't pile up.
    const std::vector<raster::PixelRect> rects = graphics->TakeDrawnRegions();
    if (!window) return;
    const raster::Canvas& canvas = graphics->GetCanvas();
    // x1 and y1 are exclusive: a region from x0 = 10 to x1 = 30 is 20 pixels wide.
    for (const raster::PixelRect& r : rects)
        if (!r.Empty())
            window->Present({canvas.pixels, canvas.width, canvas.height, canvas.stride}, r.x0, r.y0, r.x1 - r.x0,
                            r.y1 - r.y0);
}

void EditorWindow::FollowBuffer() {
    if (window) window->SetSize(graphics->PixelWidth(), graphics->PixelHeight());
}

float EditorWindow::ToDesign(float pixels) const {
    // At a total scale of 2, pixel 300 becomes design coordinate 150.
    return pixels / graphics->GetTotalScale();
}

IMouseMod EditorWindow::ModsOf(const platform::PointerEvent& e) const {
    IMouseMod mod;
    mod.L = e.left, mod.R = e.right, mod.S = e.shift, mod.C = e.ctrl, mod.A = e.alt;
    return mod;
}

// After every event: the keyboard goes to the window only while a value is typed, and the cursor
// follows what the surface asks for.
void EditorWindow::AfterEvent() {
    if (!graphics || !window) return;
    const bool typing = graphics->GetTextEntry() != nullptr;
    // Compared with the last state sent, so the window is called only on a change; the cursor
    // below works the same way.
    if (typing != keyboardTaken) {
        window->TakeKeyboardFocus(typing);
        keyboardTaken = typing;
    }
    const ECursor wanted = graphics->GetMouseCursor();
    if (wanted != cursor) {
        window->SetCursor(wanted);
        cursor = wanted;
    }
}

void EditorWindow::OnPointerDown(const platform::PointerEvent& e) {
    if (!graphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    graphics->HideTooltip();
    lastX = x, lastY = y;
    lastMoveTime = clock();
    buttonDown = true;
    // Capture keeps move and release events coming when a drag leaves the window.
    if (window) window->CapturePointer(true);
    // A third quick click also counts as a double click, but only with the left button.
    if (e.clicks >= 2 && e.left)
        graphics->OnMouseDblClick(x, y, ModsOf(e));
    else
        graphics->OnMouseDown(x, y, ModsOf(e));
    AfterEvent();
}

void EditorWindow::OnPointerUp(const platform::PointerEvent& e) {
    if (!graphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    // With two buttons down, releasing one keeps the drag and the capture going until the event
    // reports none held.
    buttonDown = e.left || e.right || e.middle;
    if (!buttonDown && window) window->CapturePointer(false);
    graphics->OnMouseUp(x, y, ModsOf(e));
    lastX = x, lastY = y;
    lastMoveTime = clock();
    AfterEvent();
}

void EditorWindow::OnPointerMove(const platform::PointerEvent& e) {
    if (!graphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    pointerInside = true;
    // A move event that repeats the old position leaves the tooltip and its timer alone.
    if (std::fabs(x - lastX) > 0.f || std::fabs(y - lastY) > 0.f) {
        graphics->HideTooltip();
        lastMoveTime = clock();
    }
    // The deltas must be taken before the last position is overwritten, or they would be zero.
    const float dX = x - lastX, dY = y - lastY;
    lastX = x, lastY = y;
    if (buttonDown)
        graphics->OnMouseDrag(x, y, dX, dY, ModsOf(e));
    else
        graphics->OnMouseOver(x, y, ModsOf(e));
    AfterEvent();
}

void EditorWindow::OnPointerWheel(const platform::PointerEvent& e) {
    if (!graphics) return;
    graphics->HideTooltip();
    graphics->OnMouseWheel(ToDesign(e.x), ToDesign(e.y), ModsOf(e), e.wheel);
    AfterEvent();
}

void EditorWindow::OnPointerLeave() {
    if (!graphics) return;
    pointerInside = false;
    graphics->HideTooltip();
    // During a drag the surface is not told that the pointer left, so the drag can go on outside.
    if (!buttonDown) graphics->OnMouseOut();
    AfterEvent();
}

void EditorWindow::OnKey(const IKeyPress& key) {
    if (!graphics) return;
    graphics->OnKeyDown(key);
    AfterEvent();
}

void EditorWindow::OnFocusLost() {
    if (!graphics) return;
    // A value being typed is abandoned when the user works elsewhere; a drag whose grab was taken
    // away ends where it is, so its edit reaches the host complete.
    graphics->CancelTextEntry();
    if (buttonDown) {
        buttonDown = false;
        // Losing focus brings no coordinates, so the release is reported at the last known
        // position.
        graphics->OnMouseUp(lastX, lastY, IMouseMod{});
    }
    AfterEvent();
}

// Copies the exposed area from the existing canvas, without drawing the controls again.
void EditorWindow::OnExpose(int x, int y, int w, int h) {
    if (!graphics || !window) return;
    const raster::Canvas& canvas = graphics->GetCanvas();
    window->Present({canvas.pixels, canvas.width, canvas.height, canvas.stride}, x, y, w, h);
}

void EditorWindow::OnScreenScaleChanged(float scale) {
    if (screenScaleChanged) screenScaleChanged(scale);
}

}  // namespace iplug::igraphics
