#pragma once
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <vector>

#include "framework/plug/IPlugAPIBase.h"
#include "framework/plug/IPlugProcessor.h"
#include "framework/plug/LV2PortLayout.h"

namespace iplug {

// Binds a plug-in to LV2: ports (LV2PortLayout), activation, the run call and the state extension.
// Control ports are read at every run; a port whose value moved reaches the plug-in as a host
// parameter change at the first frame of the run, as a CLAP parameter event would.
class IPlugLV2 : public IPlugAPIBase, public IPlugProcessor {
public:
    // Longer runs are processed in parts of this many frames.
    static constexpr int kMaxBlockSize = 4096;

    // The features the host passed to instantiate; without urid:map the instance is not usable
    // (Valid() is false) and the entry point refuses it.
    IPlugLV2(const Config& config, const char* pluginUri, double sampleRate, const LV2_Feature* const* features);

    bool Valid() const { return uridMap != nullptr; }
    LV2PortLayout Layout() const { return {static_cast<uint32_t>(NParams())}; }

    // LV2 descriptor calls.
    void ConnectPort(uint32_t port, void* data);
    void Activate();
    void Run(uint32_t nFrames);
    void Deactivate();
    LV2_State_Status SaveState(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // The descriptor's entries other than instantiate, for any plug-in on this binding; the handle is
    // the IPlugLV2 the plug-in's instantiate returned.
    static void ConnectPortCall(LV2_Handle instance, uint32_t port, void* data);
    static void ActivateCall(LV2_Handle instance);
    static void RunCall(LV2_Handle instance, uint32_t nFrames);
    static void DeactivateCall(LV2_Handle instance);
    static void CleanupCall(LV2_Handle instance);
    static const void* ExtensionData(const char* uri);

protected:
    // The editor's momentary switch moved (its port changed since the last run); audio thread.
    virtual void OnEditorSwitch(bool on) { (void)on; }

private:
    // Takes each control port whose value moved since it was last taken; as host events, or, before
    // the first block after activation, as the settings the controls start at.
    void ReadControlPorts(bool asHostEvents);
    void WriteEmptyNotify();
    // Appends the plug-in's messages for its editor (TakeMessageForEditor) to the notify sequence,
    // as many as its buffer holds.
    void WriteEditorMessages(uint32_t capacity, uint32_t frame);
    void ReadEditorSwitch(bool asChange);

    LV2_URID_Map* uridMap = nullptr;
    LV2_URID atomSequence = 0;
    LV2_URID atomChunk = 0;
    LV2_URID stateKey = 0;
    LV2_URID editorMessage = 0;

    const float* audioIn[LV2PortLayout::kAudioChannels] = {};
    float* audioOut[LV2PortLayout::kAudioChannels] = {};
    std::vector<const float*> controls;
    // The port values last taken (by a run, or by a restore, which the ports must not undo); NaN
    // before the first.
    std::vector<float> seen;
    float* latencyPort = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    const float* editorSwitch = nullptr;
    float editorSwitchSeen = 0.f;
    // Whether activate found the switch connected and took where it starts from there.
    bool editorSwitchFromActivate = false;

    bool active = false;
    bool firstRun = false;
    // In and out channels in 64 bits, and silence for a port the host left unconnected.
    std::vector<double> scratch;
};

}  // namespace iplug
