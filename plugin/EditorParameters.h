#pragma once
// Which of Orvane's parameters each editor control edits, with the words its row gives; the editor
// itself knows no parameter.

#include "editor/EditorLayout.h"
#include "plugin/Parameters.h"

inline orvane_editor::ParamControl EditorControlOf(EParams id, int value = 0) {
    const ParamSpec& p = kParamSpecs[id];
    return {id, p.captions[value], p.tooltips[value]};
}

inline void BindEditorParameters(orvane_editor::EditorModel& model) {
    constexpr EParams kKnobs[orvane_editor::EditorModel::kNumKnobs] = {
        kThreshold, kRatio, kAttack, kRelease, kKnee, kDetectorHPF, kStereoLink, kMix, kOutput};
    for (int i = 0; i < orvane_editor::EditorModel::kNumKnobs; ++i) model.knobs[i] = EditorControlOf(kKnobs[i]);
    model.modes[0] = EditorControlOf(kMode, 0);
    model.modes[1] = EditorControlOf(kMode, 1);
    model.active = EditorControlOf(kActive);
    model.levelMatch = EditorControlOf(kLevelMatch);
}
