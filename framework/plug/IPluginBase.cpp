#include "framework/plug/IPluginBase.h"

namespace iplug {

IPluginBase::IPluginBase(const Config& config)
    : mNParams(config.nParams > 0 ? config.nParams : 0), mParams(new IParam[mNParams > 0 ? mNParams : 1]) {}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const {
    for (int i = 0; i < mNParams; ++i)
        if (!chunk.PutDouble(mParams[i].Value())) return false;
    return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
    int pos = startPos;
    for (int i = 0; i < mNParams && pos >= 0; ++i) {
        double value = 0.0;
        pos = chunk.GetDouble(&value, pos);
        if (pos >= 0) mParams[i].Set(value);
    }
    for (int i = 0; i < mNParams; ++i) OnParamChange(i, kPresetRecall, -1);
    return pos;
}

void IPluginBase::SendCurrentParamValuesFromDelegate() {
    for (int i = 0; i < mNParams; ++i) SendParameterValueFromDelegate(i, mParams[i].GetNormalized(), false);
}

}  // namespace iplug
