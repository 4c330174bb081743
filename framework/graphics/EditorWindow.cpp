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

platform::Cursor PlatformCursor(ECursor cursor) {
    switch (cursor) {
        case ECursor::SIZENWSE:
            return platform::Cursor::ResizeDiagonal;
        case ECursor::IBEAM:
            return platform::Cursor::Text;
        default:
            return platform::Cursor::Arrow;
    }
}

IKeyPress KeyPressOf(const platform::KeyEvent& e) {
    IKeyPress k;
    switch (e.key) {
        case platform::Key::Backspace:
            k.VK = kVK_BACK;
            break;
        case platform::Key::Delete:
            k.VK = kVK_DELETE;
            break;
        case platform::Key::Left:
            k.VK = kVK_LEFT;
            break;
        case platform::Key::Right:
            k.VK = kVK_RIGHT;
            break;
        case platform::Key::Home:
            k.VK = kVK_HOME;
            break;
        case platform::Key::End:
            k.VK = kVK_END;
            break;
        case platform::Key::Enter:
            k.VK = kVK_RETURN;
            break;
        case platform::Key::Escape:
            k.VK = kVK_ESCAPE;
            break;
        default:
            k.VK = kVK_NONE;
            break;
    }
    if (e.key == platform::Key::Character) {
        const std::size_t n = std::min(std::strlen(e.utf8), sizeof k.utf8 - 1);
        std::memcpy(k.utf8, e.utf8, n);
        k.utf8[n] = '\0';
    }
    k.S = e.shift, k.C = e.ctrl, k.A = e.alt;
    return k;
}

}  // namespace

EditorWindow::EditorWindow(MakeGraphicsFunc makeGraphics, LayoutFunc layout, Clock clock)
    : mMakeGraphics(std::move(makeGraphics)), mLayout(std::move(layout)), mClock(std::move(clock)) {
    if (!mClock) mClock = SteadySeconds;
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
    mHasSize = true;
    mPixelWidth = pixelWidth, mPixelHeight = pixelHeight;
    mDrawScale = drawScale, mScreenScale = screenScale;
    if (mGraphics) mGraphics->ResizePixels(mPixelWidth, mPixelHeight, mDrawScale, mScreenScale);
}

float EditorWindow::WindowScreenScale() const {
    return mWindow ? mWindow->ScreenScale() : 0.f;
}

IGraphics* EditorWindow::Make() {
    Close();
    mGraphics.reset(mMakeGraphics ? mMakeGraphics() : nullptr);
    if (!mGraphics) return nullptr;
    if (mHasSize) mGraphics->ResizePixels(mPixelWidth, mPixelHeight, mDrawScale, mScreenScale);
    return mGraphics.get();
}

IGraphics* EditorWindow::Open(uintptr_t parent) {
    mError.clear();
    if (!Make()) {
        mError = "the editor surface could not be made";
        return nullptr;
    }
    mWindow = platform::OpenChildWindow(parent, mGraphics->PixelWidth(), mGraphics->PixelHeight(), *this, mError);
    if (!mWindow) {
        mGraphics.reset();
        return nullptr;
    }
    mQueries = platform::MakeWindowQueries(*mWindow);
    mGraphics->SetBufferResizedListener([this] { FollowBuffer(); });
    if (mLayout) mLayout(mGraphics.get());
    FollowBuffer();
    mGraphics->DrawAll();
    PresentDrawn();
    mWindow->Show(true);
    return mGraphics.get();
}

IGraphics* EditorWindow::OpenOffscreen() {
    mError.clear();
    if (!Make()) return nullptr;
    if (mLayout) mLayout(mGraphics.get());
    mGraphics->DrawAll();
    mGraphics->TakeDrawnRegion();
    return mGraphics.get();
}

void EditorWindow::Close() {
    if (mGraphics) {
        mGraphics->EndParamGestures();
        mGraphics->SetBufferResizedListener(nullptr);
    }
    mQueries.reset();
    mWindow.reset();
    // Controls go before the surface; nothing of them may outlive it.
    mGraphics.reset();
    mButtonDown = mPointerInside = mKeyboardTaken = false;
    mCursor = platform::Cursor::Arrow;
}

void EditorWindow::Pump() {
    if (!mGraphics) return;
    if (mWindow && !mWindow->DispatchEvents()) {
        // The connection to the window system is gone: nothing can be shown any more.
        mQueries.reset();
        mWindow.reset();
    }
    if (!mGraphics) return;
    mGraphics->OnIdle();
    if (mGraphics->TooltipsEnabled() && mPointerInside && !mButtonDown && !mGraphics->IsTooltipShown() &&
        mClock() - mLastMoveTime >= kTooltipDelaySeconds)
        mGraphics->ShowTooltip(mGraphics->GetTooltip(), mLastX, mLastY);
    if (mGraphics->IsDirty()) mGraphics->Draw();
    PresentDrawn();
}

void EditorWindow::PresentDrawn() {
    const std::vector<raster::PixelRect> rects = mGraphics->TakeDrawnRegions();
    if (!mWindow) return;
    const raster::Canvas& canvas = mGraphics->GetCanvas();
    for (const raster::PixelRect& r : rects)
        if (!r.Empty())
            mWindow->Present({canvas.pixels, canvas.width, canvas.height, canvas.stride}, r.x0, r.y0, r.x1 - r.x0,
                             r.y1 - r.y0);
}

void EditorWindow::FollowBuffer() {
    if (mWindow) mWindow->SetSize(mGraphics->PixelWidth(), mGraphics->PixelHeight());
}

float EditorWindow::ToDesign(float pixels) const {
    return pixels / mGraphics->GetTotalScale();
}

IMouseMod EditorWindow::ModsOf(const platform::PointerEvent& e) const {
    IMouseMod mod;
    mod.L = e.left, mod.R = e.right, mod.S = e.shift, mod.C = e.ctrl, mod.A = e.alt;
    return mod;
}

// After every event: the keyboard goes to the window only while a value is typed, and the cursor
// follows what the surface asks for.
void EditorWindow::AfterEvent() {
    if (!mGraphics || !mWindow) return;
    const bool typing = mGraphics->GetTextEntry() != nullptr;
    if (typing != mKeyboardTaken) {
        mWindow->TakeKeyboardFocus(typing);
        mKeyboardTaken = typing;
    }
    const platform::Cursor cursor = PlatformCursor(mGraphics->GetMouseCursor());
    if (cursor != mCursor) {
        mWindow->SetCursor(cursor);
        mCursor = cursor;
    }
}

void EditorWindow::OnPointerDown(const platform::PointerEvent& e) {
    if (!mGraphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    mGraphics->HideTooltip();
    mLastX = x, mLastY = y;
    mLastMoveTime = mClock();
    mButtonDown = true;
    if (mWindow) mWindow->CapturePointer(true);
    if (e.clicks >= 2 && e.left)
        mGraphics->OnMouseDblClick(x, y, ModsOf(e));
    else
        mGraphics->OnMouseDown(x, y, ModsOf(e));
    AfterEvent();
}

void EditorWindow::OnPointerUp(const platform::PointerEvent& e) {
    if (!mGraphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    mButtonDown = e.left || e.right || e.middle;
    if (!mButtonDown && mWindow) mWindow->CapturePointer(false);
    mGraphics->OnMouseUp(x, y, ModsOf(e));
    mLastX = x, mLastY = y;
    mLastMoveTime = mClock();
    AfterEvent();
}

void EditorWindow::OnPointerMove(const platform::PointerEvent& e) {
    if (!mGraphics) return;
    const float x = ToDesign(e.x), y = ToDesign(e.y);
    mPointerInside = true;
    if (std::fabs(x - mLastX) > 0.f || std::fabs(y - mLastY) > 0.f) {
        mGraphics->HideTooltip();
        mLastMoveTime = mClock();
    }
    const float dX = x - mLastX, dY = y - mLastY;
    mLastX = x, mLastY = y;
    if (mButtonDown)
        mGraphics->OnMouseDrag(x, y, dX, dY, ModsOf(e));
    else
        mGraphics->OnMouseOver(x, y, ModsOf(e));
    AfterEvent();
}

void EditorWindow::OnPointerWheel(const platform::PointerEvent& e) {
    if (!mGraphics) return;
    mGraphics->HideTooltip();
    mGraphics->OnMouseWheel(ToDesign(e.x), ToDesign(e.y), ModsOf(e), e.wheel);
    AfterEvent();
}

void EditorWindow::OnPointerLeave() {
    if (!mGraphics) return;
    mPointerInside = false;
    mGraphics->HideTooltip();
    if (!mButtonDown) mGraphics->OnMouseOut();
    AfterEvent();
}

void EditorWindow::OnKey(const platform::KeyEvent& e) {
    if (!mGraphics) return;
    mGraphics->OnKeyDown(KeyPressOf(e));
    AfterEvent();
}

void EditorWindow::OnFocusLost() {
    if (!mGraphics) return;
    // A value being typed is abandoned when the user works elsewhere; a drag whose grab was taken
    // away ends where it is, so its edit reaches the host complete.
    mGraphics->CancelTextEntry();
    if (mButtonDown) {
        mButtonDown = false;
        mGraphics->OnMouseUp(mLastX, mLastY, IMouseMod{});
    }
    AfterEvent();
}

void EditorWindow::OnExpose(int x, int y, int w, int h) {
    if (!mGraphics || !mWindow) return;
    const raster::Canvas& canvas = mGraphics->GetCanvas();
    mWindow->Present({canvas.pixels, canvas.width, canvas.height, canvas.stride}, x, y, w, h);
}

void EditorWindow::OnScreenScaleChanged(float scale) {
    if (mScreenScaleChanged) mScreenScaleChanged(scale);
}

}  // namespace iplug::igraphics
