#include "framework/graphics/GraphicsEditor.h"

#include <chrono>
#include <cstring>

namespace iplug::igraphics {

GraphicsEditor::GraphicsEditor(IPlugAPIBase& plug, const FixedAspectSize& policy)
    : mPlug(plug),
      mPolicy(policy),
      mWindow([this] { return mPlug.MakeEditorGraphics(); }, [this](IGraphics* g) { mPlug.LayoutEditor(g); },
              [this] { return Seconds(); }) {
    SetSize(mPolicy.designWidth, mPolicy.designHeight);
}

double GraphicsEditor::Seconds() const {
    if (mOffscreenSeconds >= 0.0) return mOffscreenSeconds;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool GraphicsEditor::SupportsApi(const char* api) const {
    return api && std::strcmp(api, EditorWindow::NativeApi()) == 0;
}

bool GraphicsEditor::Open(uintptr_t parent) {
    if (GetUI()) return false;
    ApplySurface();
    IGraphics* ui = mWindow.Open(parent);
    if (!ui) return false;
    ui->SetScaleRequestHandler([this](float drawScale) { RequestScale(drawScale); });
    mWindow.SetScreenScaleListener([this](float scale) { OnWindowScreenScale(scale); });
    mPlug.OnUIOpen();
    // The window's own screen may differ from the one the size was decided for (Win32 monitors).
    OnWindowScreenScale(mWindow.WindowScreenScale());
    return true;
}

void GraphicsEditor::Close() {
    if (!GetUI()) return;
    mPlug.OnUIClose();
    mWindow.Close();
    mOffscreenSeconds = -1.0;
}

void GraphicsEditor::OnHostResize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    mPolicy.AdjustSize(w, h, mScreenScale);
    SetSize(static_cast<int>(w), static_cast<int>(h));
    mDrawScale = mPolicy.ScaleForWidth(w, mScreenScale);
    ApplySurface();
}

void GraphicsEditor::ApplySurface() {
    const auto w = static_cast<uint32_t>(Width());
    mWindow.SetSurfaceSize(Width(), Height(), mPolicy.ScaleForWidth(w, mScreenScale),
                           FixedAspectSize::SaneScreenScale(mScreenScale));
}

// Keeps the draw scale on a new screen scale: the window's size in pixels changes, through the host
// while a window is open.
void GraphicsEditor::Rescale() {
    const uint32_t w = mPolicy.WidthForScale(mDrawScale, mScreenScale);
    const uint32_t h = mPolicy.HeightForWidth(w);
    if (GetUI()) {
        const float keep = mDrawScale;
        AskHostForSize(static_cast<int>(w), static_cast<int>(h));
        mDrawScale = keep;
    } else {
        SetSize(static_cast<int>(w), static_cast<int>(h));
    }
    ApplySurface();
}

// The width of a scale outside the limits is the limit's width: the one place a scale the user asks
// for is fitted and rounded.
void GraphicsEditor::RequestScale(float drawScale) {
    const uint32_t w = mPolicy.WidthForScale(drawScale, mScreenScale);
    AskHostForSize(static_cast<int>(w), static_cast<int>(mPolicy.HeightForWidth(w)));
}

void GraphicsEditor::AskHostForSize(int width, int height) {
    if (ResizeRequestHandler())
        ResizeRequestHandler()(width, height);
    else
        mPlug.EditorResizeFromUI(width, height);
}

void GraphicsEditor::OnWindowScreenScale(float scale) {
    // The host's scale is its answer for the screen the editor is on.
    if (mHostGaveScale || !(scale > 0.f) || FixedAspectSize::SaneScreenScale(scale) == mScreenScale) return;
    mScreenScale = FixedAspectSize::SaneScreenScale(scale);
    Rescale();
}

void GraphicsEditor::OnCreate() {
    mHostGaveScale = false;
    mScreenScale = FixedAspectSize::SaneScreenScale(EditorWindow::SystemScreenScale());
    Rescale();
}

bool GraphicsEditor::SetHostScale(double scale) {
    if (!(scale >= 0.25 && scale <= 8.0)) return false;
    mHostGaveScale = true;
    if (static_cast<float>(scale) == mScreenScale) return true;
    mScreenScale = static_cast<float>(scale);
    Rescale();
    return true;
}

EditorResizeHints GraphicsEditor::ResizeHints() const {
    EditorResizeHints hints;
    hints.canResizeHorizontally = true;
    hints.canResizeVertically = true;
    hints.preserveAspectRatio = true;
    hints.aspectRatioWidth = static_cast<uint32_t>(mPolicy.designWidth);
    hints.aspectRatioHeight = static_cast<uint32_t>(mPolicy.designHeight);
    return hints;
}

void GraphicsEditor::AdjustSize(uint32_t& width, uint32_t& height) const {
    mPolicy.AdjustSize(width, height, mScreenScale);
}

bool GraphicsEditor::OpenOffscreen(double drawScale) {
    if (GetUI()) return false;
    mOffscreenSeconds = 0.0;
    const uint32_t w = mPolicy.WidthForScale(static_cast<float>(drawScale), 1.f);
    mWindow.SetSurfaceSize(static_cast<int>(w), static_cast<int>(mPolicy.HeightForWidth(w)),
                           mPolicy.ScaleForWidth(w, 1.f), 1.f);
    if (!mWindow.OpenOffscreen()) {
        mOffscreenSeconds = -1.0;
        return false;
    }
    mPlug.OnUIOpen();
    return true;
}

void GraphicsEditor::AdvanceOffscreen(double seconds) {
    if (mOffscreenSeconds < 0.0 || !(seconds >= 0.0)) return;
    mOffscreenSeconds += seconds;
    mPlug.OnIdle();
    if (!GetUI()) return;
    mPlug.SendCurrentParamValuesFromDelegate();
    GetUI()->OnIdle();
}

bool GraphicsEditor::RenderOffscreen(uint32_t* pixels, uint32_t capacity, uint32_t* width, uint32_t* height) {
    IGraphics* ui = GetUI();
    if (!ui || mOffscreenSeconds < 0.0) return false;
    if (ui->IsDirty()) ui->Draw();
    ui->TakeDrawnRegion();
    const auto& canvas = ui->GetCanvas();
    if (width) *width = static_cast<uint32_t>(canvas.width);
    if (height) *height = static_cast<uint32_t>(canvas.height);
    const uint64_t needed = static_cast<uint64_t>(canvas.width) * static_cast<uint64_t>(canvas.height);
    if (!pixels || capacity < needed) return false;
    for (int y = 0; y < canvas.height; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * canvas.width, canvas.Row(y),
                    sizeof(uint32_t) * static_cast<std::size_t>(canvas.width));
    return true;
}

}  // namespace iplug::igraphics
