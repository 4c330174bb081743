#include "plugin/Orvane.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "editor/EditorIdle.h"
#include "editor/EditorLayout.h"
#include "editor/EditorSizePolicy.h"
#include "framework/plug/HostCallGuard.h"
#include "plugin/EditorParameters.h"
#include "plugin/EditorSnapshot.h"
#include "plugin/RemoteControls.h"

namespace {

// The state chunk is every parameter as a little-endian double. Chunks saved before Level Match
// existed hold one value fewer and restore with it off.
constexpr int kStateBytes = kNumParams * 8;
constexpr int kStateBytesBeforeLevelMatch = kStateBytes - 8;
static_assert(kStateBytes == 96 && kLevelMatch == kNumParams - 1);

iplug::Config MakeConfig() {
    iplug::Config config;
    config.nParams = kNumParams;
    config.channelIOStr = "1-1 2-2";
    config.defaultIOConfig = 1;  // a bus compressor comes up stereo
    config.latency = 0;
    config.plugWidth = editor_size::kDesignWidth;
    config.plugHeight = editor_size::kDesignHeight;
    return config;
}

}  // namespace

Orvane::Orvane(const clap_plugin_descriptor_t* desc, const clap_host_t* host)
    : IPlugCLAP(MakeConfig(), desc, host),
      editorWindow([this] { return orvane_editor::MakeEditorGraphics(*this); },
                   [this](iplug::igraphics::IGraphics* g) {
                       orvane_editor::EditorModel model;
                       BindEditorParameters(model);
                       model.history = &meterHistory;
                       model.setDeltaHeld = [this](bool held) { deltaHeld.store(held); };
                       model.needleClock = [this] { return static_cast<int64_t>(std::llround(EditorSeconds() * 1e9)); };
                       BindEditorPresets(model);
                       orvane_editor::LayoutEditor(g, model);
                   },
                   [this] { return EditorSeconds(); }) {
    DeclareParameters(*this);
    for (int i = 0; i < kNumParams; ++i) blockStart.values[i] = GetParam(i)->Value();
}

int Orvane::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
    int end;
    if (chunk.Size() - startPos == kStateBytesBeforeLevelMatch) {
        iplug::IByteChunk migrated = chunk;
        if (!migrated.PutDouble(0.0)) return -1;
        end = UnserializeParams(migrated, startPos);
    } else {
        end = UnserializeParams(chunk, startPos);
    }
    // A restore releases Delta; a chunk that fails to restore changes nothing.
    if (end >= 0) deltaHeld.store(false);
    return end;
}

void Orvane::OnRestoreState() {
    deltaHeld.store(false);
    double values[kNumParams];
    for (int i = 0; i < kNumParams; ++i) values[i] = GetParam(i)->Value();
    publishedParams.Publish(values);
    meterHistory.count = 0;
    meterQueue.MarkNewGeneration(GetUI() != nullptr);
    SendCurrentParamValuesFromDelegate();
}

void Orvane::OnUIOpen() {
    SendCurrentParamValuesFromDelegate();
    meterHistory.count = 0;
    meterQueue.MarkEditorOpened();
}

void Orvane::OnUIClose() {
    deltaHeld.store(false);
    meterQueue.MarkEditorClosed();
    meterHistory.count = 0;
}

void Orvane::OnIdle() {
    orvane_editor::IdleContext c;
    c.ui = GetUI();
    c.window = editorWindow.GetWindowHandle();
    c.queries = editorWindow.GetWindowQueries();
    c.deltaHeld = &deltaHeld;
    c.queue = &meterQueue;
    c.history = &meterHistory;
    c.active = GetParam(kActive)->Value();
    orvane_editor::RefreshEditor(c);
}

double Orvane::EditorSeconds() const {
    if (snapshotSeconds >= 0.0) return snapshotSeconds;
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Orvane::SendParameterValueFromDelegate(int paramIdx, double normalizedValue, bool fromUI) {
    (void)fromUI;
    if (GetUI()) GetUI()->SetControlValueFromDelegate(paramIdx, normalizedValue);
}

bool Orvane::EditorSupportsApi(const char* api) const {
    return api && std::strcmp(api, iplug::igraphics::EditorWindow::NativeApi()) == 0;
}

bool Orvane::OpenWindow(uintptr_t parent) {
    if (GetUI()) return false;
    ApplyEditorSurface();
    iplug::igraphics::IGraphics* ui = editorWindow.Open(parent);
    if (!ui) return false;
    mGraphics = ui;
    ui->SetScaleRequestHandler([this](float drawScale) { RequestEditorScale(drawScale); });
    editorWindow.SetScreenScaleListener([this](float scale) { OnWindowScreenScale(scale); });
    OnUIOpen();
    // The window's own screen may differ from the one the size was decided for (Win32 monitors).
    OnWindowScreenScale(editorWindow.WindowScreenScale());
    return true;
}

void Orvane::CloseWindow() {
    if (!GetUI()) return;
    OnUIClose();
    mGraphics = nullptr;
    editorWindow.Close();
    snapshotSeconds = -1.0;
}

void Orvane::PumpEditor() {
    editorWindow.Pump();
}

int Orvane::EditorEventFd() const {
    return editorWindow.EventFd();
}

void Orvane::OnParentWindowResize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    editor_size::AdjustSize(w, h, screenScale);
    SetEditorSize(static_cast<int>(w), static_cast<int>(h));
    editorDrawScale = editor_size::ScaleForWidth(w, screenScale);
    ApplyEditorSurface();
}

void Orvane::ApplyEditorSurface() {
    const auto w = static_cast<uint32_t>(GetEditorWidth());
    editorWindow.SetSurfaceSize(GetEditorWidth(), GetEditorHeight(), editor_size::ScaleForWidth(w, screenScale),
                                editor_size::SaneScreenScale(screenScale));
}

// Keeps the draw scale on a new screen scale: the window's size in pixels changes, through the host
// while a window is open.
void Orvane::RescaleEditor() {
    const uint32_t w = editor_size::WidthForScale(editorDrawScale, screenScale);
    const uint32_t h = editor_size::HeightForWidth(w);
    if (GetUI()) {
        const float keep = editorDrawScale;
        EditorResizeFromUI(static_cast<int>(w), static_cast<int>(h));
        editorDrawScale = keep;
    } else {
        SetEditorSize(static_cast<int>(w), static_cast<int>(h));
    }
    ApplyEditorSurface();
}

void Orvane::RequestEditorScale(float drawScale) {
    const uint32_t w = editor_size::WidthForScale(drawScale, screenScale);
    EditorResizeFromUI(static_cast<int>(w), static_cast<int>(editor_size::HeightForWidth(w)));
}

void Orvane::OnWindowScreenScale(float scale) {
    // The host's scale is its answer for the screen the editor is on.
    if (hostGaveScale || !(scale > 0.f) || editor_size::SaneScreenScale(scale) == screenScale) return;
    screenScale = editor_size::SaneScreenScale(scale);
    RescaleEditor();
}

void Orvane::guiOnCreate() {
    hostGaveScale = false;
    screenScale = editor_size::SaneScreenScale(iplug::igraphics::EditorWindow::SystemScreenScale());
    RescaleEditor();
}

bool Orvane::guiSetScale(double scale) {
    if (!(scale >= 0.25 && scale <= 8.0)) return false;
    hostGaveScale = true;
    if (static_cast<float>(scale) == screenScale) return true;
    screenScale = static_cast<float>(scale);
    RescaleEditor();
    return true;
}

bool Orvane::OpenSnapshotEditor(double drawScale) {
    if (GetUI()) return false;
    snapshotSeconds = 0.0;
    // Sized as a window of that draw scale on a screen of scale 1.
    const uint32_t w = editor_size::WidthForScale(static_cast<float>(drawScale), 1.f);
    editorWindow.SetSurfaceSize(static_cast<int>(w), static_cast<int>(editor_size::HeightForWidth(w)),
                                editor_size::ScaleForWidth(w, 1.f), 1.f);
    iplug::igraphics::IGraphics* ui = editorWindow.OpenOffscreen();
    if (!ui) {
        snapshotSeconds = -1.0;
        return false;
    }
    mGraphics = ui;
    OnUIOpen();
    return true;
}

void Orvane::SnapshotIdle(double seconds) {
    if (snapshotSeconds < 0.0 || !(seconds >= 0.0)) return;
    snapshotSeconds += seconds;
    OnIdle();
    if (!GetUI()) return;
    SendCurrentParamValuesFromDelegate();
    GetUI()->OnIdle();
}

bool Orvane::RenderSnapshot(uint32_t* pixels, uint32_t capacity, uint32_t* width, uint32_t* height) {
    iplug::igraphics::IGraphics* ui = GetUI();
    if (!ui || snapshotSeconds < 0.0) return false;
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

namespace {

Orvane* OrvaneOf(const clap_plugin_t* plugin) {
    return static_cast<Orvane*>(clap::helpers::Plugin::from(plugin));
}

constexpr orvane_editor_snapshot_t kEditorSnapshot = {
    [](const clap_plugin_t* p, double scale) noexcept {
        return iplug::GuardHostCall(false, [&] { return OrvaneOf(p)->OpenSnapshotEditor(scale); });
    },
    [](const clap_plugin_t* p, double seconds) noexcept {
        iplug::GuardHostCall([&] { OrvaneOf(p)->SnapshotIdle(seconds); });
    },
    [](const clap_plugin_t* p, uint32_t* pixels, uint32_t capacity, uint32_t* w, uint32_t* h) noexcept {
        return iplug::GuardHostCall(false, [&] { return OrvaneOf(p)->RenderSnapshot(pixels, capacity, w, h); });
    },
    [](const clap_plugin_t* p) noexcept { iplug::GuardHostCall([&] { OrvaneOf(p)->CloseWindow(); }); },
};

constexpr clap_plugin_gain_adjustment_metering_t kGainAdjustmentMetering = {
    [](const clap_plugin_t* p) noexcept { return OrvaneOf(p)->GainChangeDb(); }};

}  // namespace

const void* Orvane::extension(const char* id) {
    if (!std::strcmp(id, ORVANE_EXT_EDITOR_SNAPSHOT)) return &kEditorSnapshot;
    if (!std::strcmp(id, CLAP_EXT_GAIN_ADJUSTMENT_METERING)) return &kGainAdjustmentMetering;
    if (!std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS) || !std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS_COMPAT))
        return &kRemoteControls;
    if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD) || !std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT)) return &kPresetLoad;
    return IPlugCLAP::extension(id);
}

bool Orvane::guiGetResizeHints(clap_gui_resize_hints_t* hints) {
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;
    hints->preserve_aspect_ratio = true;
    hints->aspect_ratio_width = editor_size::kDesignWidth;
    hints->aspect_ratio_height = editor_size::kDesignHeight;
    return true;
}

bool Orvane::guiAdjustSize(uint32_t* width, uint32_t* height) {
    editor_size::AdjustSize(*width, *height, screenScale);
    return true;
}
