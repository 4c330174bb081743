#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "dsp/CompressorCore.h"
#include "dsp/MeterHistory.h"
#include "dsp/MeterQueue.h"
#include "editor/EditorSizePolicy.h"
#include "framework/graphics/GraphicsEditor.h"
#include "plugin/OrvaneFormat.h"
#include "plugin/ParamEvent.h"
#include "plugin/Parameters.h"

namespace orvane_editor {
struct EditorModel;
}

#if !defined(ORVANE_FORMAT_LV2)
// The preset-load extension's table.
extern const clap_plugin_preset_load_t kPresetLoad;
#endif

// The Orvane bus compressor: parameters, state migration, block processing and the editor hooks.
class alignas(64) Orvane final : public OrvaneFormatBase {
public:
    // Takes what the format's host hands a new instance: CLAP's descriptor and host, or LV2's URI,
    // sample rate and features.
    template <typename... HostArgs>
    explicit Orvane(HostArgs... hostArgs)
        : OrvaneFormatBase(MakeConfig(), hostArgs...), editor(*this, editor_size::kPolicy) {
        SetUp();
    }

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
    // An editor apart from the audio side (an LV2 UI): the audio side hands it each meter snapshot
    // as a message, which the editor's instance queues as its own.
    void SetMessagesForEditor(bool wanted) override;
    uint32_t TakeMessageForEditor(void* data, uint32_t capacity) override;
    void OnMessageFromProcessor(const void* data, uint32_t size) override;

    // The Delta button: held while pressed in the editor; any thread. An offline render and a state
    // restore release it.
    void SetDeltaHeld(bool held) { deltaHeld.store(held); }
    bool DeltaHeld() const { return deltaHeld.load(); }

    // Read-only views for checks from outside the audio thread while nothing is processed: the
    // compressor core's targets and smoothed controls, and the editor's envelope history.
    const orvane::CompressorCore& Core() const { return core; }

    // Audio thread, after process: the compressor's gain change at the last frame of the last block,
    // in dB, negative while it reduces; 0 while bypassed or while Delta plays the removed part.
    double GainChangeDb() const { return gainChangeDb.load(std::memory_order_relaxed); }
    const orvane::MeterHistory& History() const { return meterHistory; }

    // Presets (main thread). Loading moves each parameter it changes as an edit the host hears of,
    // inside a gesture; a preset that cannot be read changes nothing and says why.
    bool LoadFactoryPreset(const char* name, std::string& why);
    bool LoadPresetFile(const char* path, std::string& why);
    bool SaveUserPreset(const std::string& name, std::string& why);
    // A factory or user preset by its name, as the editor's selector lists it.
    bool LoadPresetByName(const std::string& name, bool factory, std::string& why);
    // The preset the settings were last loaded from or saved as ("" for none), and whether a
    // parameter has moved away from it since.
    const std::string& CurrentPresetName() const { return currentPreset.name; }
    bool CurrentPresetIsFactory() const { return currentPreset.factory; }
    bool PresetModified() const;
    // The preset operations the editor's selector calls.
    void BindEditorPresets(orvane_editor::EditorModel& model);
    // The CLAP preset-load extension's call: loads and tells the host's preset-load of the result.
    bool LoadPresetFromLocation(uint32_t kind, const char* location, const char* loadKey);

    // Editor hooks (main thread).
    iplug::igraphics::IGraphics* MakeEditorGraphics() override;
    void LayoutEditor(iplug::igraphics::IGraphics* g) override;
    void SendParameterValueFromDelegate(int paramIdx, double normalizedValue, bool fromUI) override;
    // The editor, which also opens offscreen for the snapshot extension.
    iplug::igraphics::GraphicsEditor& Editor() { return editor; }

protected:
#if defined(ORVANE_FORMAT_LV2)
    // The LV2 editor's Delta button, through its own port.
    void OnEditorSwitch(bool on) override {
        SetDeltaHeld(on);
    }
#else
    const void* extension(const char* id) override;
#endif

private:
    static iplug::Config MakeConfig();
    // What every constructor does once the bases and the editor exist.
    void SetUp();
    // The core's targets for these parameter values; without glide the controls jump there.
    void ApplyPreset(const double (&values)[kNumParams]);
    void SetCoreTargets(const double (&values)[kNumParams], bool glide);
    void RememberPreset(std::string name, bool factory);

    struct CurrentPreset {
        std::string name;
        bool factory = false;
        double values[kNumParams] = {};
    };
    CurrentPreset currentPreset;

    // Host parameter changes by frame offset, sized at activation to the largest block.
    std::vector<ParamEvent> paramEvents;
    // One past the highest frame offset recorded in paramEvents since the last block.
    int pendingEventEnd = 0;
    // Where the parameters with events in this block (flags) start: the values the previous block ended with.
    ParamEvent blockStart;
    // A restored parameter set on its way to the audio thread.
    PublishedParams publishedParams;
    orvane::CompressorCore core;
    std::atomic<bool> deltaHeld{false};
    bool messagesForEditor = false;
    std::atomic<double> gainChangeDb{0.0};
    orvane::MeterQueue meterQueue;
    orvane::MeterHistory meterHistory;

    iplug::igraphics::GraphicsEditor editor;
};
