/*
 * Lets a host read the plug-in's delay and the plug-in announce a change; changed carries no
 * number, so the host reads get again.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_LATENCY[] = "clap.latency";

typedef struct clap_plugin_latency {
    uint32_t (*get)(const clap_plugin_t* plugin);
} clap_plugin_latency_t;

typedef struct clap_host_latency {
    void (*changed)(const clap_host_t* host);
} clap_host_latency_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_latency_t, 8, 8);
CLAP_ASSERT_LAYOUT(clap_host_latency_t, 8, 8);
