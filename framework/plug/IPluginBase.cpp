#include "framework/plug/IPluginBase.h"

#include <cmath>

namespace iplug {

IPluginBase::IPluginBase(const Config& config)
    : mNParams(config.nParams > 0 ? config.nParams : 0), mParams(new IParam[mNParams > 0 ? mNParams : 1]) {}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const {
    for (int i = 0; i < mNParams; ++i)
        if (!chunk.PutDouble(mParams[i].Value())) return false;
    return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
    // All or nothing: a chunk that ends early changes no parameter.
    if (startPos < 0 || startPos > chunk.Size() || chunk.Size() - startPos < 8 * mNParams) return -1;
    int pos = startPos;
    for (int i = 0; i < mNParams; ++i) {
        double value = 0.0;
        pos = chunk.GetDouble(&value, pos);
        // A value that is not finite takes the default, so the same bytes always give the same settings.
        mParams[i].Set(std::isfinite(value) ? value : mParams[i].GetDefault());
    }
    for (int i = 0; i < mNParams; ++i) OnParamChange(i, kPresetRecall, -1);
    return pos;
}

void IPluginBase::SendCurrentParamValuesFromDelegate() {
    for (int i = 0; i < mNParams; ++i) SendParameterValueFromDelegate(i, mParams[i].GetNormalized(), false);
}

}  // namespace iplug
