#include "framework/plug/IPlugAPIBase.h"

namespace iplug {

void IPlugAPIBase::QueueToHost(const ParamChangeToHost& change) {
    if (!GetParam(change.paramIdx)) return;
    // A full queue drops the message: the value itself is already stored in the parameter.
    paramChangesToHost.Push(change);
    RequestParamFlush();
}

void IPlugAPIBase::BeginInformHostOfParamChangeFromUI(int paramIdx) {
    QueueToHost({ParamChangeToHost::kBeginGesture, paramIdx, 0.0});
}

void IPlugAPIBase::SendParameterPlainValueFromUI(int paramIdx, double plainValue) {
    IParam* param = GetParam(paramIdx);
    if (!param) return;
    param->Set(plainValue);
    OnParamChange(paramIdx, kUI, -1);
    QueueToHost({ParamChangeToHost::kValue, paramIdx, param->GetNormalized()});
}

void IPlugAPIBase::EndInformHostOfParamChangeFromUI(int paramIdx) {
    QueueToHost({ParamChangeToHost::kEndGesture, paramIdx, 0.0});
}

}  // namespace iplug
