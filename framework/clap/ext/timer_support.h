/*
 * Lets the plug-in run periodic work on host timers: register_timer takes a period in milliseconds
 * and writes the new id to timer_id, on_timer receives that id, and unregister_timer ends the
 * timer.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

typedef struct clap_plugin_timer_support {
    void (*on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
} clap_plugin_timer_support_t;

typedef struct clap_host_timer_support {
    bool (*register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool (*unregister_timer)(const clap_host_t* host, clap_id timer_id);
} clap_host_timer_support_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_timer_support_t, 8, 8);
CLAP_ASSERT_LAYOUT(clap_host_timer_support_t, 16, 8);
CLAP_ASSERT_FIELD(clap_host_timer_support_t, unregister_timer, 8);
