#pragma once
// Which of Orvane's parameters each editor control edits; the editor itself knows no parameter.

#include "editor/EditorLayout.h"
#include "plugin/Parameters.h"

// The knobs edit threshold to output in index order, then the three switches.
inline void BindEditorParameters(orvane_editor::EditorModel& model) {
    for (int i = 0; i < 9; ++i) model.knobParams[i] = kThreshold + i;
    model.modeParam = kMode;
    model.activeParam = kActive;
    model.levelMatchParam = kLevelMatch;
}
