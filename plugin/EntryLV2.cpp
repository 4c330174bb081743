// The LV2 library's one export: the descriptor of Orvane.
#include <lv2/core/lv2.h>

#include <new>

#include "plugin/LV2Bundle.h"
#include "plugin/Orvane.h"

namespace {

LV2_Handle Instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features) noexcept {
    try {
        auto* plugin = new Orvane(lv2_bundle::kPluginUri, sampleRate, features);
        // Cast to the base before it becomes an untyped handle: the callbacks in kDescriptor
        // belong to IPlugLV2, and that base may lie at another address than the whole object.
        if (plugin->Valid()) return static_cast<iplug::IPlugLV2*>(plugin);
        delete plugin;
    } catch (...) {
    }
    return nullptr;
}

constexpr LV2_Descriptor kDescriptor = {
    lv2_bundle::kPluginUri,           Instantiate,
    iplug::IPlugLV2::ConnectPortCall, iplug::IPlugLV2::ActivateCall,
    iplug::IPlugLV2::RunCall,         iplug::IPlugLV2::DeactivateCall,
    iplug::IPlugLV2::CleanupCall,     iplug::IPlugLV2::ExtensionData,
};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // LV2 hosts count the index up until they get null, so index 1 ends the search.
    return index == 0 ? &kDescriptor : nullptr;
}
