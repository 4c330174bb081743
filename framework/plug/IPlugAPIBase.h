#pragma once
#include "framework/plug/IPluginBase.h"
#include "framework/plug/SpscQueue.h"

namespace iplug {

// A parameter change made in the editor, on its way to the host.
struct ParamChangeToHost {
    enum EKind : uint8_t { kBeginGesture, kValue, kEndGesture };
    EKind kind = kValue;
    int paramIdx = 0;
    double value = 0.0;  // normalised
};

// The part of a plug-in that talks to its host apart from audio: editor changes and idle calls.
class IPlugAPIBase : public IPluginBase {
public:
    explicit IPlugAPIBase(const Config& config) : IPluginBase(config) {}

    // Called by the editor on the main thread: an edit of a parameter, its value stored and sent to
    // the host between the gesture's begin and end.
    void BeginInformHostOfParamChangeFromUI(int paramIdx);
    void SendParameterPlainValueFromUI(int paramIdx, double plainValue);
    void EndInformHostOfParamChangeFromUI(int paramIdx);

    // Called about every 20 ms on the main thread, with or without an editor.
    virtual void OnIdle() {}

    // The oldest editor change not yet delivered, for a binding that delivers them apart from the
    // audio binding (an LV2 UI); false when none is waiting.
    bool PopParamChangeToHost(ParamChangeToHost& change) { return paramChangesToHost.Pop(change); }

protected:
    // Asks the host for a chance to deliver the queued changes while it is not processing.
    virtual void RequestParamFlush() {}

    SpscQueue<ParamChangeToHost, 1024> paramChangesToHost;

private:
    void QueueToHost(const ParamChangeToHost& change);
};

}  // namespace iplug
