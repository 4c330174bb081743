#include "framework/graphics/EditorWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace iplug::igraphics {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

platform::ECursor PlatformCursor(ECursor cursor) {
    switch (cursor) {
        case ECursor::SIZENWSE:
            return platform::ECursor::ResizeDiagonal;
        case ECursor::IBEAM:
            return platform::ECursor::Text;
        default:
            return platform::ECursor::Arrow;
    }
}

IKeyPress KeyPressOf(const platform::KeyEvent& e) {
    IKeyPress k;
    switch (e.key) {
        case platform::EKey::Backspace:
            k.vk = kVkBack;
            break;
        case platform::EKey::Delete:
            k.vk = kVkDelete;
            break;
        case platform::EKey::Left:
            k.vk = kVkLeft;
            break;
        case platform::EKey::Right:
            k.vk = kVkRight;
            break;
        case platform::EKey::Home:
            k.vk = kVkHome;
            break;
        case platform::EKey::End:
            k.vk = kVkEnd;
            break;
        case platform::EKey::Enter:
            k.vk = kVkReturn;
            break;
        case platform::EKey::Escape:
            k.vk = kVkEscape;
            break;
        default:
            k.vk = kVkNone;
            break;
    }
    if (e.key == platform::EKey::Character) {
        const std::size_t n = std::min(std::strlen(e.utf8), sizeof k.utf8 - 1);
        std::memcpy(k.utf8, e.utf8, n);
        k.utf8[n] = '\0';
    }
    k.S = e.shift, k.C = e.ctrl, k.A = e.alt;
    return k;
}

}  // namespace

EditorWindow::EditorWindow(MakeGraphicsFunc makeGraphics, LayoutFunc layout, Clock clock)
    : makeGraphics(std::move(makeGraphics)), layout(std::move(layout)), clock(std::move(clock)) {
    if (!this->clock) this->clock = SteadySeconds;
}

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

float EditorWindow::SystemScreenScale() {
    return platform::SystemScreenScale();
}

void EditorWindow::SetSurfaceSize(int pixelWidth, int pixelHeight, float drawScale, float screenScale) {
    hasSize = true;
    this->pixelWidth = pixelWidth, this->pixelHeight = pixelHeight;
    this->drawScale = drawScale, this->screenScale = screenScale;
    if (this->graphics)
        this->graphics->ResizePixels(this->pixelWidth, this->pixelHeight, this->drawScale, this->screenScale);
}

float EditorWindow::WindowScreenScale() const {
    return this->window ? this->window->ScreenScale() : 0.f;
}

IGraphics* EditorWindow::Make() {
    Close();
    this->graphics.reset(this->makeGraphics ? this->makeGraphics() : nullptr);
    if (!this->graphics) return nullptr;
    if (hasSize) this->graphics->ResizePixels(this->pixelWidth, this->pixelHeight, this->drawScale, this->screenScale);
    return this->graphics.get();
}

IGraphics* EditorWindow::Open(uintptr_t parent) {
    error.clear();
    if (!Make()) {
        error = "the editor surface could not be made";
        return nullptr;
    }
    this->window =
        platform::OpenChildWindow(parent, this->graphics->PixelWidth(), this->graphics->PixelHeight(), *this, error);
    if (!this->window) {
        this->graphics.reset();
        return nullptr;
    }
    queries = platform::MakeWindowQueries(*this->window);
    this->graphics->SetBufferResizedListener([this] { FollowBuffer(); });
    if (this->layout) this->layout(this->graphics.get());
    FollowBuffer();
    this->graphics->DrawAll();
    PresentDrawn();
    this->window->Show(true);
    return this->graphics.get();
}

IGraphics* EditorWindow::OpenOffscreen() {
    error.clear();
    if (!Make()) return nullptr;
    if (this->layout) this->layout(this->graphics.get());
    this->graphics->DrawAll();
    this->graphics->TakeDrawnRegion();
    return this->graphics.get();
}

void EditorWindow::Close() {
    if (this->graphics) {
        this->graphics->EndParamGestures();
        this->graphics->SetBufferResizedListener(nullptr);
    }
    queries.reset();
    this->window.reset();
    // Controls go before the surface; nothing of them may outlive it.
    this->graphics.reset();
    buttonDown = pointerInside = keyboardTaken = false;
    this->cursor = platform::ECursor::Arrow;
}

void EditorWindow::Pump() {
    if (!this->graphics) return;
    if (this->window && !this->window->DispatchEvents()) {
        // The connection to the window system is gone: nothing can be shown any more.
        queries.reset();
        this->window.reset();
    }
    if (!this->graphics) return;
    this->graphics->OnIdle();
    if (this->graphics->TooltipsEnabled() && pointerInside && !buttonDown && !this->graphics->IsTooltipShown() &&
        this->clock() - lastMoveTime >= kTooltipDelaySeconds)
        this->graphics->ShowTooltip(this->graphics->GetTooltip(), lastX, lastY);
    if (this->graphics->IsDirty()) this->graphics->Draw();
    PresentDrawn();
}

void EditorWindow::PresentDrawn() {
    const std::vector<raster::PixelRect> rects = this->graphics->TakeDrawnRegions();
    if (!this->window) return;
    const raster::Canvas& canvas = this->graphics->GetCanvas();
    for (const raster::PixelRect& r : rects)
        if (!r.Empty())
            this->window->Present({canvas.pixels, canvas.width, canvas.height, canvas.stride}, r.x0, r.y0, r.x1 - r.x0,
                                  r.y1 - r.y0);
}

void EditorWindow::FollowBuffer() {
    if (this->window) this->window->SetSize(this->graphics->PixelWidth(), this->graphics->PixelHeight());
}

float EditorWindow::ToDesign(float pixels) const {
    return pixels / this->graphics->GetTotalScale();
}

IMouseMod EditorWindow::ModsOf(const platform::PointerEvent& e) const {
    IMouseMod mod;
    mod.L = e.left, mod.R = e.right, mod.S = e.shift, mod.C = e.ctrl, mod.A = e.alt;
    return mod;
}

// After every event: the keyboard goes to the window only while a value is typed, and the cursor
// follows what the surface asks for.
void EditorWindow::AfterEvent() {
    if (!this->graphics || !this->window) return;
    const bool typing = this->graphics->GetTextEntry() != nullptr;
    if (typing != keyboardTaken) {
        this->window->TakeKeyboardFocus(typing);
        keyboardTaken = typing;
    }
    const platform::ECursor cursor = PlatformCursor(this->graphics->GetMouseCursor());
    if (cursor != this->cursor) {
        this->window->SetCursor(cursor);
        this->cursor = cursor;
    }
}

void EditorWindow::OnPointerDown(const platform::PointerEvent& e) {
    if (!this->graphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    this->graphics->HideTooltip();
    lastX = x, lastY = y;
    lastMoveTime = this->clock();
    buttonDown = true;
    if (this->window) this->window->CapturePointer(true);
    if (e.clicks >= 2 && e.left)
        this->graphics->OnMouseDblClick(x, y, ModsOf(e));
    else
        this->graphics->OnMouseDown(x, y, ModsOf(e));
    AfterEvent();
}

void EditorWindow::OnPointerUp(const platform::PointerEvent& e) {
    if (!this->graphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    buttonDown = e.left || e.right || e.middle;
    if (!buttonDown && this->window) this->window->CapturePointer(false);
    this->graphics->OnMouseUp(x, y, ModsOf(e));
    lastX = x, lastY = y;
    lastMoveTime = this->clock();
    AfterEvent();
}

void EditorWindow::OnPointerMove(const platform::PointerEvent& e) {
    if (!this->graphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    pointerInside = true;
    if (std::fabs(x - lastX) > 0.f || std::fabs(y - lastY) > 0.f) {
        this->graphics->HideTooltip();
        lastMoveTime = this->clock();
    }
    const float dX = x - lastX, dY = y - lastY;
    lastX = x, lastY = y;
    if (buttonDown)
        this->graphics->OnMouseDrag(x, y, dX, dY, ModsOf(e));
    else
        this->graphics->OnMouseOver(x, y, ModsOf(e));
    AfterEvent();
}

void EditorWindow::OnPointerWheel(const platform::PointerEvent& e) {
    if (!this->graphics) return;
    this->graphics->HideTooltip();
    this->graphics->OnMouseWheel(ToDesign(e.x), ToDesign(e.y), ModsOf(e), e.wheel);
    AfterEvent();
}

void EditorWindow::OnPointerLeave() {
    if (!this->graphics) return;
    pointerInside = false;
    this->graphics->HideTooltip();
    if (!buttonDown) this->graphics->OnMouseOut();
    AfterEvent();
}

void EditorWindow::OnKey(const platform::KeyEvent& e) {
    if (!this->graphics) return;
    this->graphics->OnKeyDown(KeyPressOf(e));
    AfterEvent();
}

void EditorWindow::OnFocusLost() {
    if (!this->graphics) return;
    // A value being typed is abandoned when the user works elsewhere; a drag whose grab was taken
    // away ends where it is, so its edit reaches the host complete.
    this->graphics->CancelTextEntry();
    if (buttonDown) {
        buttonDown = false;
        this->graphics->OnMouseUp(lastX, lastY, IMouseMod{});
    }
    AfterEvent();
}

void EditorWindow::OnExpose(int x, int y, int w, int h) {
    if (!this->graphics || !this->window) return;
    const raster::Canvas& canvas = this->graphics->GetCanvas();
    this->window->Present({canvas.pixels, canvas.width, canvas.height, canvas.stride}, x, y, w, h);
}

void EditorWindow::OnScreenScaleChanged(float scale) {
    if (screenScaleChanged) screenScaleChanged(scale);
}

}  // namespace iplug::igraphics
