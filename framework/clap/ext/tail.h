/*
 * Lets the host ask for the length of the plug-in's tail in samples, and the plug-in announce that
 * it has changed.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_TAIL[] = "clap.tail";

typedef struct clap_plugin_tail {
    uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_tail_t;

typedef struct clap_host_tail {
    void (*changed)(const clap_host_t* host);
} clap_host_tail_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_tail_t, 8, 8);
CLAP_ASSERT_LAYOUT(clap_host_tail_t, 8, 8);
