#include "plugin/Orvane.h"

#include "editor/EditorSizePolicy.h"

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

Orvane::Orvane(const clap_plugin_descriptor_t* desc, const clap_host_t* host) : IPlugCLAP(MakeConfig(), desc, host) {
    DeclareParameters(*this);
    for (int i = 0; i < kNumParams; ++i) blockStart.values[i] = GetParam(i)->Value();
}

int Orvane::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
    deltaHeld.store(false);
    if (chunk.Size() - startPos == kStateBytesBeforeLevelMatch) {
        iplug::IByteChunk migrated = chunk;
        if (!migrated.PutDouble(0.0)) return -1;
        return UnserializeParams(migrated, startPos);
    }
    return UnserializeParams(chunk, startPos);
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
    orvane::DrainMeterQueue(meterQueue, meterHistory);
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
    // Sizes are pixels at a screen scale of 1 until an editor window reports its monitor's scale.
    editor_size::AdjustSize(*width, *height, 1.0f);
    return true;
}

