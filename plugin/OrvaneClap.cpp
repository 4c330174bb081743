// What Orvane offers CLAP hosts beyond the binding's own extensions: the gain meter, controller
// pages, preset loading by location and the editor snapshot.
#include <cstring>

#include "framework/plug/HostCallGuard.h"
#include "plugin/EditorSnapshot.h"
#include "plugin/Orvane.h"
#include "plugin/RemoteControls.h"

// Picks the loader by location kind: a factory preset is found by loadKey alone, a file by
// location alone. An unknown kind changes no setting and counts as a failed load.
bool Orvane::LoadPresetFromLocation(uint32_t kind, const char* location, const char* loadKey) {
    std::string why;
    bool loaded = false;
    if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN)
        loaded = LoadFactoryPreset(loadKey, why);
    else if (kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE)
        loaded = LoadPresetFile(location, why);
    else
        why = "unknown preset location kind " + std::to_string(kind);
    // A host without the preset-load extension learns the outcome from the return value only, and
    // the reason in why is dropped. The 0 given to on_error stands where an operating system error
    // code would go.
    if (mHostPresetLoad) {
        if (loaded)
            mHostPresetLoad->loaded(host(), kind, location, loadKey);
        else
            mHostPresetLoad->on_error(host(), kind, location, loadKey, 0, why.c_str());
    }
    return loaded;
}

const clap_plugin_preset_load_t kPresetLoad = {[](const clap_plugin_t* p, uint32_t kind, const char* location,
                                                  const char* loadKey) noexcept {
    // The callback is noexcept, so an exception leaving it would end the host's process; the work
    // therefore runs inside GuardHostCall.
    return iplug::GuardHostCall(false, [&] {
        return static_cast<Orvane*>(clap::helpers::Plugin::from(p))->LoadPresetFromLocation(kind, location, loadKey);
    });
}};

namespace {

// An unchecked downcast: plugin must belong to an Orvane instance.
Orvane* OrvaneOf(const clap_plugin_t* plugin) {
    return static_cast<Orvane*>(clap::helpers::Plugin::from(plugin));
}

// The entries are positional and must keep the field order of orvane_editor_snapshot_t: open,
// advance, render, close. They all act on the one editor of the instance.
constexpr orvane_editor_snapshot_t kEditorSnapshot = {
    [](const clap_plugin_t* p, double scale) noexcept {
        return iplug::GuardHostCall(false, [&] { return OrvaneOf(p)->Editor().OpenOffscreen(scale); });
    },
    [](const clap_plugin_t* p, double seconds) noexcept {
        iplug::GuardHostCall([&] { OrvaneOf(p)->Editor().AdvanceOffscreen(seconds); });
    },
    [](const clap_plugin_t* p, uint32_t* pixels, uint32_t capacity, uint32_t* w, uint32_t* h) noexcept {
        return iplug::GuardHostCall(false,
                                    [&] { return OrvaneOf(p)->Editor().RenderOffscreen(pixels, capacity, w, h); });
    },
    [](const clap_plugin_t* p) noexcept { iplug::GuardHostCall([&] { OrvaneOf(p)->Editor().Close(); }); },
};

constexpr clap_plugin_gain_adjustment_metering_t kGainAdjustmentMetering = {
    [](const clap_plugin_t* p) noexcept { return OrvaneOf(p)->GainChangeDb(); }};

}  // namespace

// Answers with constant tables that hold no instance data, so one pointer serves every instance.
// The compat ids get the same table as the final ones, for hosts that ask by the older id.
const void* Orvane::extension(const char* id) {
    if (!std::strcmp(id, ORVANE_EXT_EDITOR_SNAPSHOT)) return &kEditorSnapshot;
    if (!std::strcmp(id, CLAP_EXT_GAIN_ADJUSTMENT_METERING)) return &kGainAdjustmentMetering;
    if (!std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS) || !std::strcmp(id, CLAP_EXT_REMOTE_CONTROLS_COMPAT))
        return &kRemoteControls;
    if (!std::strcmp(id, CLAP_EXT_PRESET_LOAD) || !std::strcmp(id, CLAP_EXT_PRESET_LOAD_COMPAT)) return &kPresetLoad;
    // Reached only when no id above matched, so a table here takes precedence over one the binding
    // might offer under the same id.
    return IPlugCLAP::extension(id);
}
