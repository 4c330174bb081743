#include "framework/plug/IPlugLV2.h"

#include <lv2/atom/util.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "framework/plug/HostCallGuard.h"
#include "framework/plug/ScopedFlushToZero.h"

namespace iplug {
namespace {

IPlugLV2* Self(LV2_Handle instance) {
    return static_cast<IPlugLV2*>(instance);
}

// A port carries a float; the value meant is the shortest decimal that gives that float ("-20.3",
// not -20.299999237...), so that a setting made through a port and one made through a state or a
// CLAP host hold the same double.
double PortValue(float value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double parsed = value;
    if (written.ec == std::errc()) std::from_chars(text, written.ptr, parsed);
    return parsed;
}

constexpr int kScratchChannels = 2 * LV2PortLayout::kAudioChannels + 1;

}  // namespace

IPlugLV2::IPlugLV2(const Config& config, const char* pluginUri, double sampleRate, const LV2_Feature* const* features)
    : IPlugAPIBase(config), IPlugProcessor(config) {
    for (int i = 0; features && features[i]; ++i)
        if (features[i]->URI && !std::strcmp(features[i]->URI, LV2_URID__map))
            uridMap = static_cast<LV2_URID_Map*>(features[i]->data);
    if (uridMap && !uridMap->map) uridMap = nullptr;
    if (uridMap) {
        atomSequence = uridMap->map(uridMap->handle, LV2_ATOM__Sequence);
        atomChunk = uridMap->map(uridMap->handle, LV2_ATOM__Chunk);
        stateKey = uridMap->map(uridMap->handle, (std::string(pluginUri ? pluginUri : "") + "#state").c_str());
        editorMessage =
            uridMap->map(uridMap->handle, (std::string(pluginUri ? pluginUri : "") + kLV2EditorMessageSuffix).c_str());
    }
    SetSampleRate(sampleRate);
    controls.assign(static_cast<std::size_t>(NParams()), nullptr);
    seen.assign(static_cast<std::size_t>(NParams()), std::numeric_limits<float>::quiet_NaN());
    scratch.assign(static_cast<std::size_t>(kScratchChannels) * kMaxBlockSize, 0.0);
}

void IPlugLV2::ConnectPort(uint32_t port, void* data) {
    const LV2PortLayout layout = Layout();
    if (port < LV2PortLayout::kFirstAudioOutput)
        audioIn[port - LV2PortLayout::kFirstAudioInput] = static_cast<const float*>(data);
    else if (port < LV2PortLayout::kFirstParam)
        audioOut[port - LV2PortLayout::kFirstAudioOutput] = static_cast<float*>(data);
    else if (port < layout.Latency())
        controls[port - LV2PortLayout::kFirstParam] = static_cast<const float*>(data);
    else if (port == layout.Latency())
        latencyPort = static_cast<float*>(data);
    else if (port == layout.Notify())
        notify = static_cast<LV2_Atom_Sequence*>(data);
    else if (port == layout.EditorSwitch())
        editorSwitch = static_cast<const float*>(data);
}

void IPlugLV2::Activate() {
    SetBlockSize(kMaxBlockSize);
    SetChannelConnections(LV2PortLayout::kAudioChannels, LV2PortLayout::kAudioChannels);
    OnActivate(true);
    for (int i = 0; i < NParams(); ++i) OnParamChange(i, kReset, -1);
    OnReset();
    // The editor is an LV2 UI apart from this instance, which may show it at any time: the audio side
    // always prepares its messages.
    SetMessagesForEditor(true);
    active = true;
    firstRun = true;
    // A host may first run the instance only when its transport starts, long after the editor
    // wrote the switch: a value restored with a session is there at activation already.
    editorSwitchFromActivate = editorSwitch != nullptr;
    ReadEditorSwitch(false);
}

void IPlugLV2::Deactivate() {
    active = false;
    OnActivate(false);
}

void IPlugLV2::ReadControlPorts(bool asHostEvents) {
    for (int i = 0; i < NParams(); ++i) {
        const float* port = controls[static_cast<std::size_t>(i)];
        if (!port) continue;
        const float v = *port;
        float& last = seen[static_cast<std::size_t>(i)];
        if (v == last || std::isnan(v)) continue;
        last = v;
        GetParam(i)->Set(PortValue(v));
        if (asHostEvents) OnParamChange(i, kHost, 0);
    }
}

void IPlugLV2::WriteEmptyNotify() {
    if (!notify || notify->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
    notify->atom.type = atomSequence;
    notify->atom.size = sizeof(LV2_Atom_Sequence_Body);
    notify->body.unit = 0;
    notify->body.pad = 0;
}

// Only a change moves the switch: a value a host restores with a session (held when it was saved)
// starts nothing.
void IPlugLV2::ReadEditorSwitch(bool asChange) {
    if (!editorSwitch) return;
    const float v = *editorSwitch;
    if (v == editorSwitchSeen || std::isnan(v)) return;
    editorSwitchSeen = v;
    if (asChange) OnEditorSwitch(v > 0.5f);
}

void IPlugLV2::WriteEditorMessages(uint32_t capacity, uint32_t frame) {
    if (!notify || !editorMessage) return;
    // Each message is taken straight into its event's body, in the room the buffer has left.
    for (;;) {
        const uint32_t start = lv2_atom_pad_size(sizeof(LV2_Atom) + notify->atom.size);
        if (capacity < start + sizeof(LV2_Atom_Event)) return;
        auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(notify) + start);
        const uint32_t size = TakeMessageForEditor(event + 1, capacity - start - sizeof(LV2_Atom_Event));
        if (size == 0) return;
        event->time.frames = frame;
        event->body.type = editorMessage;
        event->body.size = size;
        notify->atom.size = start - sizeof(LV2_Atom) + sizeof(LV2_Atom_Event) + size;
    }
}

void IPlugLV2::Run(uint32_t nFrames) {
    if (!active) {
        // A host that runs an instance it never activated (or whose activation failed) hears silence,
        // never what its buffers held.
        for (float* out : audioOut)
            if (out) std::fill_n(out, nFrames, 0.0f);
        return;
    }
    // The float conversions happen inside this scope, as the CLAP binding does them, so that both
    // give the same samples.
    ScopedFlushToZero flushToZero;
    if (firstRun) {
        // The settings the host wrote before the first run are where the controls start, unglided.
        firstRun = false;
        ReadControlPorts(false);
        OnReset();
        ReadEditorSwitch(editorSwitchFromActivate);
    } else {
        ReadControlPorts(true);
        ReadEditorSwitch(true);
    }
    // The host gives the notify buffer's capacity as its size.
    const uint32_t notifyCapacity = notify ? static_cast<uint32_t>(sizeof(LV2_Atom)) + notify->atom.size : 0;
    WriteEmptyNotify();

    double* scratchIn = scratch.data();
    double* scratchOut = scratchIn + static_cast<std::size_t>(LV2PortLayout::kAudioChannels) * kMaxBlockSize;
    const double* silence = scratchOut + static_cast<std::size_t>(LV2PortLayout::kAudioChannels) * kMaxBlockSize;
    for (uint32_t start = 0; start < nFrames || (nFrames == 0 && start == 0);) {
        const int frames = static_cast<int>(std::min<uint32_t>(nFrames - start, kMaxBlockSize));
        double* inputs[LV2PortLayout::kAudioChannels];
        double* outputs[LV2PortLayout::kAudioChannels];
        for (uint32_t c = 0; c < LV2PortLayout::kAudioChannels; ++c) {
            double* in = scratchIn + static_cast<std::size_t>(c) * kMaxBlockSize;
            if (audioIn[c]) {
                for (int k = 0; k < frames; ++k) in[k] = audioIn[c][start + k];
                inputs[c] = in;
            } else {
                inputs[c] = const_cast<double*>(silence);
            }
            outputs[c] = scratchOut + static_cast<std::size_t>(c) * kMaxBlockSize;
        }
        ProcessBlock(inputs, outputs, frames);
        for (uint32_t c = 0; c < LV2PortLayout::kAudioChannels; ++c)
            if (audioOut[c])
                for (int k = 0; k < frames; ++k) audioOut[c][start + k] = static_cast<float>(outputs[c][k]);
        if (nFrames == 0) break;
        start += static_cast<uint32_t>(frames);
    }
    if (latencyPort) *latencyPort = static_cast<float>(std::max(GetLatency(), 0));
    WriteEditorMessages(notifyCapacity, nFrames > 0 ? nFrames - 1 : 0);
}

LV2_State_Status IPlugLV2::SaveState(LV2_State_Store_Function store, LV2_State_Handle handle) {
    if (!store) return LV2_STATE_ERR_UNKNOWN;
    IByteChunk chunk;
    if (!SerializeState(chunk)) return LV2_STATE_ERR_UNKNOWN;
    return store(handle, stateKey, chunk.GetData(), static_cast<std::size_t>(chunk.Size()), atomChunk,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status IPlugLV2::RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) {
    if (!retrieve) return LV2_STATE_ERR_UNKNOWN;
    std::size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* data = retrieve(handle, stateKey, &size, &type, &flags);
    if (!data) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    // Only what the layout can use is kept; a later version's further bytes are left unread.
    IByteChunk chunk;
    const std::size_t keep = std::min(size, static_cast<std::size_t>(std::max(StateBytesUsed(), 0)));
    if (!chunk.PutBytes(data, keep)) return LV2_STATE_ERR_UNKNOWN;
    if (UnserializeState(chunk, 0) < 0) return LV2_STATE_ERR_UNKNOWN;
    // The ports still hold the values from before: only a port the host moves after this overrides
    // the restored settings.
    for (int i = 0; i < NParams(); ++i)
        if (const float* port = controls[static_cast<std::size_t>(i)]) seen[static_cast<std::size_t>(i)] = *port;
    OnRestoreState();
    return LV2_STATE_SUCCESS;
}

// ---- descriptor entries

void IPlugLV2::ConnectPortCall(LV2_Handle instance, uint32_t port, void* data) {
    Self(instance)->ConnectPort(port, data);
}

void IPlugLV2::ActivateCall(LV2_Handle instance) {
    GuardHostCall([&] { Self(instance)->Activate(); });
}

void IPlugLV2::RunCall(LV2_Handle instance, uint32_t nFrames) {
    Self(instance)->Run(nFrames);
}

void IPlugLV2::DeactivateCall(LV2_Handle instance) {
    GuardHostCall([&] { Self(instance)->Deactivate(); });
}

void IPlugLV2::CleanupCall(LV2_Handle instance) {
    delete Self(instance);
}

namespace {

LV2_State_Status StateSave(LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t,
                           const LV2_Feature* const*) {
    return GuardHostCall(LV2_STATE_ERR_UNKNOWN, [&] { return Self(instance)->SaveState(store, handle); });
}

LV2_State_Status StateRestore(LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                              uint32_t, const LV2_Feature* const*) {
    return GuardHostCall(LV2_STATE_ERR_UNKNOWN, [&] { return Self(instance)->RestoreState(retrieve, handle); });
}

constexpr LV2_State_Interface kStateInterface = {StateSave, StateRestore};

}  // namespace

const void* IPlugLV2::ExtensionData(const char* uri) {
    if (uri && !std::strcmp(uri, LV2_STATE__interface)) return &kStateInterface;
    return nullptr;
}

}  // namespace iplug
