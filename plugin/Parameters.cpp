#include "plugin/Parameters.h"

#include "framework/plug/IPluginBase.h"

void DeclareParameters(iplug::IPluginBase& plugin) {
    for (const ParamSpec& p : kParamSpecs) {
        iplug::IParam* param = plugin.GetParam(p.id);
        switch (p.kind) {
            case ParamKind::kContinuous:
                param->InitDouble(p.name, p.defaultValue, p.min, p.max, p.step, p.unit);
                break;
            case ParamKind::kChoice:
                param->InitEnum(p.name, static_cast<int>(p.defaultValue), {p.texts[0], p.texts[1]});
                break;
            case ParamKind::kSwitch:
                param->InitBool(p.name, p.defaultValue != 0.0, p.unit, p.texts[0], p.texts[1]);
                break;
        }
    }
}
