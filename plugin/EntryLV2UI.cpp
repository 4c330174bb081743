// The LV2 UI library's one export: the descriptor of Orvane's editor (ui:X11UI). Its instance holds an
// Orvane of its own that models the editor and never processes audio; the framework's LV2 UI binding
// connects it to the host's ports.
#include <lv2/ui/ui.h>

#include <cstring>
#include <memory>

#include "framework/plug/IPlugLV2UI.h"
#include "plugin/LV2Bundle.h"
#include "plugin/Orvane.h"

namespace {

// The model's sample rate: only the meters' period reads it, and they come from the audio side.
constexpr double kModelSampleRate = 48000.0;

LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) noexcept {
    if (!pluginUri || std::strcmp(pluginUri, lv2_bundle::kPluginUri) != 0 || !write || !widget) return nullptr;
    try {
        auto model = std::make_unique<Orvane>(lv2_bundle::kPluginUri, kModelSampleRate, features);
        Orvane* orvane = model.get();
        iplug::LV2UIPorts ports;
        ports.firstParam = lv2_bundle::kLayout.Param(0);
        ports.notify = lv2_bundle::kLayout.Notify();
        ports.pluginUri = lv2_bundle::kPluginUri;
        auto ui = std::make_unique<iplug::IPlugLV2UI>(std::move(model), ports, write, controller);
        // Delta is no parameter: the button's state reaches the audio side through a port of its own.
        ui->SetIdleHook([orvane, shown = false](iplug::IPlugLV2UI& binding) mutable {
            if (orvane->DeltaHeld() == shown) return;
            shown = !shown;
            binding.WriteControl(lv2_bundle::kLayout.EditorSwitch(), shown ? 1.f : 0.f);
        });
        if (!ui->Open(features, widget)) return nullptr;
        return ui.release();
    } catch (...) {
        return nullptr;
    }
}

constexpr LV2UI_Descriptor kDescriptor = {lv2_bundle::kUiUri, Instantiate, iplug::IPlugLV2UI::Cleanup,
                                          iplug::IPlugLV2UI::PortEvent, iplug::IPlugLV2UI::ExtensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
