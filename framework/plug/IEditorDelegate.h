#pragma once
#include <cstdint>

#include "framework/plug/IPlugConstants.h"

namespace iplug {

// The hooks through which parameter changes and editor life-cycle events reach a plug-in.
class IEditorDelegate {
public:
    virtual ~IEditorDelegate() = default;

    virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
        (void)paramIdx, (void)source, (void)sampleOffset;
    }
    virtual void OnUIOpen() {}
    virtual void OnUIClose() {}
    virtual void OnRestoreState() {}
    // Bytes the plug-in's audio side wrote for its editor (TakeMessageForEditor), delivered by a
    // binding that keeps the two apart (an LV2 UI). Main thread.
    virtual void OnMessageFromProcessor(const void* data, uint32_t size) { (void)data, (void)size; }

    // The editor changed its own size (its resize grip): the host is asked to follow.
    virtual void EditorResizeFromUI(int width, int height) { (void)width, (void)height; }

    // Pushes a parameter's normalised value to the editor's controls bound to it.
    virtual void SendParameterValueFromDelegate(int paramIdx, double normalizedValue, bool fromUI) {
        (void)paramIdx, (void)normalizedValue, (void)fromUI;
    }
};

}  // namespace iplug
