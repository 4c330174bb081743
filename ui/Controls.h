// Chief header of the editor controls (namespace orvane_ui).
#pragma once

#include "ui/Button.h"
#include "ui/Delta.h"
#include "ui/GRNeedle.h"
#include "ui/HistoryView.h"
#include "ui/Knob.h"
#include "ui/Panel.h"
#include "ui/PresetSelector.h"
#include "ui/ResizeGrip.h"
#include "ui/Theme.h"
