#pragma once
#include <memory>

#include "framework/plug/Config.h"
#include "framework/plug/IByteChunk.h"
#include "framework/plug/IGEditorDelegate.h"
#include "framework/plug/IParam.h"

namespace iplug {

// Owns the parameters and turns them into a state chunk and back.
class IPluginBase : public IGEditorDelegate {
public:
    explicit IPluginBase(const Config& config);

    int NParams() const { return nParams; }
    IParam* GetParam(int idx) { return idx >= 0 && idx < nParams ? &params[idx] : nullptr; }
    const IParam* GetParam(int idx) const { return idx >= 0 && idx < nParams ? &params[idx] : nullptr; }

    // The state: every parameter's value, in index order; false only if the chunk cannot grow.
    bool SerializeState(IByteChunk& chunk) const;
    // Reads every value from startPos; returns the position after the last one, or -1, changing
    // nothing, if the chunk ends first. A value that is not finite sets the parameter's default.
    int UnserializeParams(const IByteChunk& chunk, int startPos);

    virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }
    // The most bytes of a stored state that UnserializeState reads; a longer state's further bytes
    // (written by a later version) are left unread.
    virtual int StateBytesUsed() const { return 8 * nParams; }

    // Sends every parameter's normalised value to the editor, in index order.
    void SendCurrentParamValuesFromDelegate();

private:
    int nParams;
    std::unique_ptr<IParam[]> params;
};

}  // namespace iplug
