/*
 * Lets the host ask whether the plug-in is bound to real time and switch it between realtime and
 * offline rendering; set returns whether the mode was accepted.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_RENDER[] = "clap.render";

enum {
    CLAP_RENDER_REALTIME = 0,
    CLAP_RENDER_OFFLINE = 1,
};
typedef int32_t clap_plugin_render_mode;

typedef struct clap_plugin_render {
    bool (*has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool (*set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
} clap_plugin_render_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_render_t, 16, 8);
CLAP_ASSERT_FIELD(clap_plugin_render_t, set, 8);
