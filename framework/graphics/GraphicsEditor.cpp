/*
 * Keeps a plug-in editor's pixel size, draw scale and screen scale in agreement when the host, the
 * user or the screen changes one of them. A user's scale goes to the host as a size request; a
 * size from the host is fitted to the policy, stored and turned back into a draw scale; a new
 * screen scale leads to a new size at the same draw scale. ApplySurface hands the result to the
 * window. The offscreen editor shares that window object but has its own size and clock, so only
 * one of the two can be open at a time.
 */
#include "framework/graphics/GraphicsEditor.h"

#include <chrono>
#include <cstring>

namespace iplug::igraphics {

GraphicsEditor::GraphicsEditor(IPlugAPIBase& owner, const FixedAspectSize& sizePolicy)
    : plug(owner),
      policy(sizePolicy),
      window([this] { return plug.MakeEditorGraphics(); }, [this](IGraphics* g) { plug.LayoutEditor(g); },
             [this] { return Seconds(); }) {
    SetSize(policy.designWidth, policy.designHeight);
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
    // An offscreen opening leaves its own size in the window object, so the editor's size is set
    // again before it opens.
    ApplySurface();
    IGraphics* ui = window.Open(parent);
    if (!ui) return false;
    ui->SetScaleRequestHandler([this](float scale) { RequestScale(scale); });
    window.SetScreenScaleListener([this](float scale) { OnWindowScreenScale(scale); });
    plug.OnUIOpen();
    // The window's own screen may differ from the one the size was decided for (Win32 monitors).
    OnWindowScreenScale(window.WindowScreenScale());
    return true;
}

void GraphicsEditor::Close() {
    if (!GetUI()) return;
    plug.OnUIClose();
    window.Close();
    offscreenSeconds = -1.0;
}

void GraphicsEditor::OnHostResize(int newWidth, int newHeight) {
    if (newWidth <= 0 || newHeight <= 0) return;
    uint32_t w = static_cast<uint32_t>(newWidth), h = static_cast<uint32_t>(newHeight);
    // With an 800 x 600 design, limits 0.5 to 2 and screen scale 1, a host size of 1000 x 600
    // becomes 800 x 600, as the height allows no more width.
    policy.AdjustSize(w, h, screenScale);
    SetSize(static_cast<int>(w), static_cast<int>(h));
    drawScale = policy.ScaleForWidth(w, screenScale);
    ApplySurface();
}

void GraphicsEditor::ApplySurface() {
    const auto w = static_cast<uint32_t>(Width());
    // The draw scale comes from the whole-pixel width, not from the drawScale member, so that the
    // drawing fills the window.
    window.SetSurfaceSize(Width(), Height(), policy.ScaleForWidth(w, screenScale),
                          FixedAspectSize::SaneScreenScale(screenScale));
}

// Keeps the draw scale on a new screen scale: the window's size in pixels changes, through the host
// while a window is open. A host that refuses the size keeps the editor as it was, at its former
// screen scale, so that its size and every size question still agree; false then.
bool GraphicsEditor::Rescale(float formerScreenScale) {
    const uint32_t w = policy.WidthForScale(drawScale, screenScale);
    const uint32_t h = policy.HeightForWidth(w);
    bool applied = true;
    if (GetUI()) {
        // The host's answer may come back through OnHostResize, which derives drawScale from the
        // rounded width; the former value is put back so that repeated screen changes do not
        // drift.
        const float keep = drawScale;
        AskHostForSize(static_cast<int>(w), static_cast<int>(h));
        drawScale = keep;
        // Only a size already in place when the request returns counts as accepted.
        applied = Width() == static_cast<int>(w) && Height() == static_cast<int>(h);
        if (!applied) screenScale = formerScreenScale;
    } else {
        SetSize(static_cast<int>(w), static_cast<int>(h));
    }
    ApplySurface();
    return applied;
}

// The width of a scale outside the limits is the limit's width: the one place a scale the user asks
// for is fitted and rounded.
void GraphicsEditor::RequestScale(float scale) {
    const uint32_t w = policy.WidthForScale(scale, screenScale);
    // drawScale is not set here: OnHostResize stores the new one when a size arrives, so a refused
    // request leaves it alone.
    AskHostForSize(static_cast<int>(w), static_cast<int>(policy.HeightForWidth(w)));
}

void GraphicsEditor::AskHostForSize(int newWidth, int newHeight) {
    if (ResizeRequestHandler())
        ResizeRequestHandler()(newWidth, newHeight);
    else
        plug.EditorResizeFromUI(newWidth, newHeight);
}

// The 0 that stands for no window, and NaN, fail the test for a positive scale and change nothing.
void GraphicsEditor::OnWindowScreenScale(float scale) {
    // The host's scale is its answer for the screen the editor is on.
    if (hostGaveScale || !(scale > 0.f) || FixedAspectSize::SaneScreenScale(scale) == screenScale) return;
    const float former = screenScale;
    screenScale = FixedAspectSize::SaneScreenScale(scale);
    Rescale(former);
}

void GraphicsEditor::OnCreate() {
    hostGaveScale = false;
    const float former = screenScale;
    screenScale = FixedAspectSize::SaneScreenScale(platform::SystemScreenScale());
    Rescale(former);
}

bool GraphicsEditor::SetHostScale(double scale) {
    if (!(scale >= 0.25 && scale <= 8.0)) return false;
    // There is nothing to resize, but from now on the window's own reports are ignored.
    if (static_cast<float>(scale) == screenScale) return hostGaveScale = true;
    const float former = screenScale;
    screenScale = static_cast<float>(scale);
    // Rescale has already put the former screen scale back, and hostGaveScale stays as it was.
    if (!Rescale(former)) return false;
    hostGaveScale = true;
    return true;
}

EditorResizeHints GraphicsEditor::ResizeHints() const {
    EditorResizeHints hints;
    hints.canResizeHorizontally = true;
    hints.canResizeVertically = true;
    hints.preserveAspectRatio = true;
    hints.aspectRatioWidth = static_cast<uint32_t>(policy.designWidth);
    hints.aspectRatioHeight = static_cast<uint32_t>(policy.designHeight);
    return hints;
}

void GraphicsEditor::AdjustSize(uint32_t& hostWidth, uint32_t& hostHeight) const {
    // OnHostResize uses the same policy and screen scale, so a size given here is taken there
    // unchanged while that scale stays the same.
    policy.AdjustSize(hostWidth, hostHeight, screenScale);
}

bool GraphicsEditor::OpenOffscreen(double scale) {
    if (GetUI()) return false;
    offscreenSeconds = 0.0;
    const uint32_t w = policy.WidthForScale(static_cast<float>(scale), 1.f);
    window.SetSurfaceSize(static_cast<int>(w), static_cast<int>(policy.HeightForWidth(w)), policy.ScaleForWidth(w, 1.f),
                          1.f);
    if (!window.OpenOffscreen()) {
        offscreenSeconds = -1.0;
        return false;
    }
    plug.OnUIOpen();
    return true;
}

void GraphicsEditor::AdvanceOffscreen(double seconds) {
    if (offscreenSeconds < 0.0 || !(seconds >= 0.0)) return;
    offscreenSeconds += seconds;
    plug.OnIdle();
    if (!GetUI()) return;
    plug.SendCurrentParamValuesFromDelegate();
    GetUI()->OnIdle();
}

bool GraphicsEditor::RenderOffscreen(uint32_t* pixels, uint32_t capacity, uint32_t* outWidth, uint32_t* outHeight) {
    IGraphics* ui = GetUI();
    if (!ui || offscreenSeconds < 0.0) return false;
    if (ui->IsDirty()) ui->Draw();
    ui->TakeDrawnRegions();
    const auto& canvas = ui->GetCanvas();
    if (outWidth) *outWidth = static_cast<uint32_t>(canvas.width);
    if (outHeight) *outHeight = static_cast<uint32_t>(canvas.height);
    const uint64_t needed = static_cast<uint64_t>(canvas.width) * static_cast<uint64_t>(canvas.height);
    // The size is already reported, so a call with null pixels can be used to ask for it. Capacity
    // counts pixels, not bytes: 480000 for 800 x 600.
    if (!pixels || capacity < needed) return false;
    for (int y = 0; y < canvas.height; ++y)
        std::memcpy(pixels + static_cast<std::size_t>(y) * canvas.width, canvas.Row(y),
                    sizeof(uint32_t) * static_cast<std::size_t>(canvas.width));
    return true;
}

}  // namespace iplug::igraphics
