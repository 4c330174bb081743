#include "framework/plug/IPluginBase.h"

#include <cmath>

namespace iplug {

IPluginBase::IPluginBase(const Config& config)
    : nParams(config.nParams > 0 ? config.nParams : 0), params(new IParam[nParams > 0 ? nParams : 1]) {}

bool IPluginBase::SerializeState(IByteChunk& chunk) const {
    for (int i = 0; i < nParams; ++i)
        if (!chunk.PutDouble(params[i].Value())) return false;
    return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
    // All or nothing: a chunk that ends early changes no parameter.
    if (startPos < 0 || startPos > chunk.Size() || chunk.Size() - startPos < 8 * nParams) return -1;
    int pos = startPos;
    for (int i = 0; i < nParams; ++i) {
        double value = 0.0;
        pos = chunk.GetDouble(&value, pos);
        // A value that is not finite takes the default, so the same bytes always give the same settings.
        params[i].Set(std::isfinite(value) ? value : params[i].GetDefault());
    }
    for (int i = 0; i < nParams; ++i) OnParamChange(i, kPresetRecall, -1);
    return pos;
}

void IPluginBase::SendCurrentParamValuesFromDelegate() {
    for (int i = 0; i < nParams; ++i) SendParameterValueFromDelegate(i, params[i].GetNormalized(), false);
}

}  // namespace iplug
