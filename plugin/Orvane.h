#pragma once
#include <atomic>
#include <vector>

#include "dsp/CompressorCore.h"
#include "dsp/MeterHistory.h"
#include "dsp/MeterQueue.h"
#include "framework/graphics/EditorWindow.h"
#include "framework/plug/IPlugCLAP.h"
#include "plugin/ParamEvent.h"
#include "plugin/Parameters.h"

// The Orvane bus compressor: parameters, state migration, block processing and the editor hooks.
class alignas(64) Orvane final : public iplug::IPlugCLAP {
public:
    Orvane(const clap_plugin_descriptor_t* desc, const clap_host_t* host);

    // Audio thread.
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    // Activation thread, while nothing is processed.
    void OnReset() override;
    void OnActivate(bool active) override;
    // The thread that delivers host events.
    void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override;

    // Main thread.
    int UnserializeState(const iplug::IByteChunk& chunk, int startPos) override;
    void OnRestoreState() override;
    void OnUIOpen() override;
    void OnUIClose() override;
    void OnIdle() override;

    std::vector<ParamEvent> paramEvents;
    ParamEvent blockStart;
    PublishedParams publishedParams;
    orvane::CompressorCore core;
    std::atomic<bool> deltaHeld{false};
    orvane::MeterQueue meterQueue;
    orvane::MeterHistory meterHistory;

    // Editor window hooks (main thread).
    void SendParameterValueFromDelegate(int paramIdx, double normalizedValue, bool fromUI) override;
    bool EditorSupportsApi(const char* api) const override;
    bool OpenWindow(uintptr_t parent) override;
    void CloseWindow() override;
    void PumpEditor() override;
    int EditorEventFd() const override;

    // The offscreen editor of the snapshot extension.
    bool OpenSnapshotEditor(double drawScale);
    void SnapshotIdle(double seconds);
    bool RenderSnapshot(uint32_t* pixels, uint32_t capacity, uint32_t* width, uint32_t* height);

protected:
    bool guiGetResizeHints(clap_gui_resize_hints_t* hints) override;
    bool guiAdjustSize(uint32_t* width, uint32_t* height) override;
    void OnParentWindowResize(int width, int height) override;
    const void* extension(const char* id) override;

private:
    void SetCoreTargets(const double (&values)[kNumParams]);

    // One past the highest frame offset recorded in paramEvents since the last block.
    int pendingEventEnd = 0;

    // Seconds on the editor's clock: the steady clock, or the snapshot's clock while one is open.
    double EditorSeconds() const;
    iplug::igraphics::EditorWindow editorWindow;
    double snapshotSeconds = -1.0;
};
