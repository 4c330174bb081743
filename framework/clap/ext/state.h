/*
 * Lets the host save and restore the plug-in's state through byte streams that it supplies, and
 * lets the plug-in call mark_dirty when its state has changed since the last save.
 */
#pragma once
#include "framework/clap/plugin.h"
#include "framework/clap/stream.h"

extern "C" {

static const char CLAP_EXT_STATE[] = "clap.state";

typedef struct clap_plugin_state {
    bool (*save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool (*load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
} clap_plugin_state_t;

typedef struct clap_host_state {
    void (*mark_dirty)(const clap_host_t* host);
} clap_host_state_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_state_t, 16, 8);
CLAP_ASSERT_FIELD(clap_plugin_state_t, load, 8);
CLAP_ASSERT_LAYOUT(clap_host_state_t, 8, 8);
