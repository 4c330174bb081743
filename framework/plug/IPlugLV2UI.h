#pragma once
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/plug/IPlugAPIBase.h"
#include "framework/plug/LV2PortLayout.h"

namespace iplug {

// Where the plug-in's ports are, as its bundle lists them.
struct LV2UIPorts {
    // The parameters' control ports, in parameter order from this index.
    uint32_t firstParam = 0;
    // The atom output port the audio side writes editor messages to (TakeMessageForEditor), as
    // atoms of the type the plug-in's URI and kLV2EditorMessageSuffix name.
    uint32_t notify = UINT32_MAX;
    const char* pluginUri = nullptr;
};

// Hosts a plug-in's editor as an LV2 UI of kind ui:X11UI, embedded in the host's ui:parent. The
// plug-in object given here models the editor only (parameters, editor, the editor's side of the
// meters); it never processes audio. Port values from the host move its parameters and controls;
// the editor's changes reach the host as port writes bracketed by ui:touch where the host offers it;
// audio-side messages arrive as atom events on the notify port. Main thread.
class IPlugLV2UI {
public:
    // Owns the plug-in object; the descriptor's handle is this binding.
    IPlugLV2UI(std::unique_ptr<IPlugAPIBase> model, const LV2UIPorts& portLayout, LV2UI_Write_Function writeFunction,
               LV2UI_Controller hostController);
    ~IPlugLV2UI();
    IPlugLV2UI(const IPlugLV2UI&) = delete;
    IPlugLV2UI& operator=(const IPlugLV2UI&) = delete;

    // Reads the host's features, opens the editor in its parent window and tells the host the size;
    // false without a parent or a window.
    bool Open(const LV2_Feature* const* features, LV2UI_Widget* widget);
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Idle work, window events and redraws, then the editor's changes to the host; nonzero once the
    // editor is gone.
    int Idle();
    // The host resized the parent: the editor takes the nearest size of its policy, and the host
    // hears of it when that differs. Returns 0.
    int HostResize(int width, int height);
    // Writes a control port of the plug-in's own beyond its parameters.
    void WriteControl(uint32_t port, float value);

    // Runs at the end of each idle call and once after the editor closes: a plug-in's own ports
    // beyond its parameters.
    void SetIdleHook(std::function<void(IPlugLV2UI&)> hook) { idleHook = std::move(hook); }

    // The descriptor's calls on a handle that is an IPlugLV2UI; the plug-in's entry makes the
    // instance.
    static void Cleanup(LV2UI_Handle handle);
    static void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // The extension tables (ui:idleInterface, ui:resize).
    static const void* ExtensionData(const char* uri);

private:
    void ReadFeatures(const LV2_Feature* const* features);
    void RequestSize(int width, int height);
    void DeliverChangesToHost();
    bool ParamOfPort(uint32_t port, int& paramIdx) const;

    std::unique_ptr<IPlugAPIBase> plug;
    std::function<void(IPlugLV2UI&)> idleHook;
    const LV2UIPorts ports;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;

    uintptr_t parent = 0;
    const LV2UI_Resize* hostResize = nullptr;
    const LV2UI_Touch* hostTouch = nullptr;
    const LV2_URID_Map* map = nullptr;
    float hostScale = 0.f;  // 0: none given
    LV2_URID eventTransfer = 0, messageType = 0;
};

}  // namespace iplug
