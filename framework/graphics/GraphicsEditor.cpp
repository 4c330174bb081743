#include "framework/graphics/GraphicsEditor.h"

#include <chrono>
#include <cstring>

namespace iplug::igraphics {

GraphicsEditor::GraphicsEditor(IPlugAPIBase& plug, const FixedAspectSize& policy)
    : plug(plug),
      policy(policy),
      window([this] { return this->plug.MakeEditorGraphics(); }, [this](IGraphics* g) { this->plug.LayoutEditor(g); },
             [this] { return Seconds(); }) {
    SetSize(this->policy.designWidth, this->policy.designHeight);
}

double GraphicsEditor::Seconds() const {
    if (offscreenSeconds >= 0.0) return offscreenSeconds;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool GraphicsEditor::SupportsApi(const char* api) const {
    return api && std::strcmp(api, EditorWindow::NativeApi()) == 0;
}

bool GraphicsEditor::Open(uintptr_t parent) {
    if (GetUI()) return false;
    ApplySurface();
    IGraphics* ui = this->window.Open(parent);
    if (!ui) return false;
    ui->SetScaleRequestHandler([this](float drawScale) { RequestScale(drawScale); });
    this->window.SetScreenScaleListener([this](float scale) { OnWindowScreenScale(scale); });
    this->plug.OnUIOpen();
    // The window's own screen may differ from the one the size was decided for (Win32 monitors).
    OnWindowScreenScale(this->window.WindowScreenScale());
    return true;
}

void GraphicsEditor::Close() {
    if (!GetUI()) return;
    this->plug.OnUIClose();
    this->window.Close();
    offscreenSeconds = -1.0;
}

void GraphicsEditor::OnHostResize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    this->policy.AdjustSize(w, h, screenScale);
    SetSize(static_cast<int>(w), static_cast<int>(h));
    this->drawScale = this->policy.ScaleForWidth(w, screenScale);
    ApplySurface();
}

void GraphicsEditor::ApplySurface() {
    const auto w = static_cast<uint32_t>(Width());
    this->window.SetSurfaceSize(Width(), Height(), this->policy.ScaleForWidth(w, screenScale),
                                FixedAspectSize::SaneScreenScale(screenScale));
}

// Keeps the draw scale on a new screen scale: the window's size in pixels changes, through the host
// while a window is open.
void GraphicsEditor::Rescale() {
    const uint32_t w = this->policy.WidthForScale(this->drawScale, screenScale);
    const uint32_t h = this->policy.HeightForWidth(w);
    if (GetUI()) {
        const float keep = this->drawScale;
        AskHostForSize(static_cast<int>(w), static_cast<int>(h));
        this->drawScale = keep;
    } else {
        SetSize(static_cast<int>(w), static_cast<int>(h));
    }
    ApplySurface();
}

// The width of a scale outside the limits is the limit's width: the one place a scale the user asks
// for is fitted and rounded.
void GraphicsEditor::RequestScale(float drawScale) {
    const uint32_t w = this->policy.WidthForScale(drawScale, screenScale);
    AskHostForSize(static_cast<int>(w), static_cast<int>(this->policy.HeightForWidth(w)));
}

void GraphicsEditor::AskHostForSize(int width, int height) {
    if (ResizeRequestHandler())
        ResizeRequestHandler()(width, height);
    else
        this->plug.EditorResizeFromUI(width, height);
}

void GraphicsEditor::OnWindowScreenScale(float scale) {
    // The host's scale is its answer for the screen the editor is on.
    if (hostGaveScale || !(scale > 0.f) || FixedAspectSize::SaneScreenScale(scale) == screenScale) return;
    screenScale = FixedAspectSize::SaneScreenScale(scale);
    Rescale();
}

void GraphicsEditor::OnCreate() {
    hostGaveScale = false;
    screenScale = FixedAspectSize::SaneScreenScale(EditorWindow::SystemScreenScale());
    Rescale();
}

bool GraphicsEditor::SetHostScale(double scale) {
    if (!(scale >= 0.25 && scale <= 8.0)) return false;
    hostGaveScale = true;
    if (static_cast<float>(scale) == screenScale) return true;
    screenScale = static_cast<float>(scale);
    Rescale();
    return true;
}

EditorResizeHints GraphicsEditor::ResizeHints() const {
    EditorResizeHints hints;
    hints.canResizeHorizontally = true;
    hints.canResizeVertically = true;
    hints.preserveAspectRatio = true;
    hints.aspectRatioWidth = static_cast<uint32_t>(this->policy.designWidth);
    hints.aspectRatioHeight = static_cast<uint32_t>(this->policy.designHeight);
    return hints;
}

void GraphicsEditor::AdjustSize(uint32_t& width, uint32_t& height) const {
    this->policy.AdjustSize(width, height, screenScale);
}

bool GraphicsEditor::OpenOffscreen(double drawScale) {
    if (GetUI()) return false;
    offscreenSeconds = 0.0;
    const uint32_t w = this->policy.WidthForScale(static_cast<float>(drawScale), 1.f);
    this->window.SetSurfaceSize(static_cast<int>(w), static_cast<int>(this->policy.HeightForWidth(w)),
                                this->policy.ScaleForWidth(w, 1.f), 1.f);
    if (!this->window.OpenOffscreen()) {
        offscreenSeconds = -1.0;
        return false;
    }
    this->plug.OnUIOpen();
    return true;
}

void GraphicsEditor::AdvanceOffscreen(double seconds) {
    if (offscreenSeconds < 0.0 || !(seconds >= 0.0)) return;
    offscreenSeconds += seconds;
    this->plug.OnIdle();
    if (!GetUI()) return;
    this->plug.SendCurrentParamValuesFromDelegate();
    GetUI()->OnIdle();
}

bool GraphicsEditor::RenderOffscreen(uint32_t* pixels, uint32_t capacity, uint32_t* width, uint32_t* height) {
    IGraphics* ui = GetUI();
    if (!ui || offscreenSeconds < 0.0) return false;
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
