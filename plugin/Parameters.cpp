/*
 * Sets up a plug-in's parameters from the rows of kParamSpecs, for any IPluginBase that has room
 * for kNumParams of them.
 */
#include "plugin/Parameters.h"

#include "framework/plug/IPluginBase.h"

void DeclareParameters(iplug::IPluginBase& plugin) {
    for (const ParamSpec& p : kParamSpecs) {
        iplug::IParam* param = plugin.GetParam(p.id);
        switch (p.kind) {
            case EParamKind::Continuous:
                param->InitDouble(p.name, p.defaultValue, p.min, p.max, p.step, p.unit);
                break;
            case EParamKind::Choice:
                // The row's default is the index of a text: Mode's 0.0 selects CLEAN.
                param->InitEnum(p.name, static_cast<int>(p.defaultValue), {p.texts[0], p.texts[1]});
                break;
            case EParamKind::Switch:
                param->InitBool(p.name, p.defaultValue != 0.0, p.unit, p.texts[0], p.texts[1]);
                break;
        }
    }
}
