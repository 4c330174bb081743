#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_GAIN_ADJUSTMENT_METERING[] = "clap.gain-adjustment-metering/0";

typedef struct clap_plugin_gain_adjustment_metering {
    // Audio thread: the gain change in dB at the last sample of the last block; negative reduces.
    double (*get)(const clap_plugin_t* plugin);
} clap_plugin_gain_adjustment_metering_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_gain_adjustment_metering_t, 8, 8);
