#pragma once
#include <cstdint>

namespace iplug {

// The port indices of an LV2 instance: stereo audio in and out, one control input per parameter in
// parameter order, the latency output, the atom output to the editor and the editor's momentary
// switch (a control input that is no parameter), in that order. The bundle's
// description is written from this same layout, so the two cannot disagree.
struct LV2PortLayout {
    static constexpr uint32_t kAudioChannels = 2;
    static constexpr uint32_t kFirstAudioInput = 0;
    static constexpr uint32_t kFirstAudioOutput = kFirstAudioInput + kAudioChannels;
    static constexpr uint32_t kFirstParam = kFirstAudioOutput + kAudioChannels;

    uint32_t nParams = 0;

    constexpr uint32_t Param(uint32_t paramIdx) const { return kFirstParam + paramIdx; }
    constexpr uint32_t Latency() const { return kFirstParam + nParams; }
    constexpr uint32_t Notify() const { return Latency() + 1; }
    constexpr uint32_t EditorSwitch() const { return Notify() + 1; }
    constexpr uint32_t Count() const { return EditorSwitch() + 1; }
};

// The atom type of the audio side's messages to its editor on the notify port: the plug-in's URI
// followed by this.
inline constexpr char kLV2EditorMessageSuffix[] = "#editor-message";

}  // namespace iplug
