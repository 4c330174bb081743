#include "plugin/Orvane.h"

#include "editor/EditorSizePolicy.h"

namespace {

iplug::Config MakeConfig() {
    iplug::Config config;
    config.nParams = kNumParams;
    config.channelIOStr = "1-1 2-2";
    config.defaultIOConfig = 1;  // a bus compressor comes up stereo
    config.pluginName = "Orvane";
    config.productName = "Orvane";
    config.mfrName = "Halvendt";
    config.vendorVersion = 0x00000202;
    config.latency = 0;
    config.plugHasUI = true;
    config.plugHostResize = true;
    config.plugWidth = editor_size::kDesignWidth;
    config.plugHeight = editor_size::kDesignHeight;
    config.plugMinWidth = 466;
    config.plugMaxWidth = 4200;
    config.plugMinHeight = 303;
    config.plugMaxHeight = 2730;
    return config;
}

}  // namespace

Orvane::Orvane(const clap_plugin_descriptor_t* desc, const clap_host_t* host) : IPlugCLAP(MakeConfig(), desc, host) {
    DeclareParameters(*this);
    for (int i = 0; i < kNumParams; ++i) blockStart.values[i] = GetParam(i)->Value();
}

int Orvane::UnserializeState(const iplug::IByteChunk& chunk, int startPos) {
    deltaHeld.store(false);
    // Chunks saved before Level Match existed hold eleven values; they restore with it off.
    if (chunk.Size() - startPos == 88) {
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
    editor_size::AdjustSize(*width, *height, GetScreenScale());
    return true;
}

void Orvane::OnParentWindowResize(int width, int height) {
    if (!GetUI()) return;
    (void)width, (void)height;
}
