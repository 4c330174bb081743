/*
 * Describes pages of eight parameters that a host can map to hardware controls. The host reads the
 * number of pages and fetches each by index, while the plug-in calls changed when its pages differ
 * from before and suggest_page to point the host at one of them by id.
 */
#pragma once
#include "framework/clap/host.h"
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_REMOTE_CONTROLS[] = "clap.remote-controls/2";
static const char CLAP_EXT_REMOTE_CONTROLS_COMPAT[] = "clap.remote-controls.draft/2";

enum { CLAP_REMOTE_CONTROLS_COUNT = 8 };

typedef struct clap_remote_controls_page {
    char section_name[CLAP_NAME_SIZE];
    clap_id page_id;
    char page_name[CLAP_NAME_SIZE];
    clap_id param_ids[CLAP_REMOTE_CONTROLS_COUNT];  // CLAP_INVALID_ID: an empty slot
    bool is_for_preset;
} clap_remote_controls_page_t;

typedef struct clap_plugin_remote_controls {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get)(const clap_plugin_t* plugin, uint32_t page_index, clap_remote_controls_page_t* page);
} clap_plugin_remote_controls_t;

typedef struct clap_host_remote_controls {
    void (*changed)(const clap_host_t* host);
    void (*suggest_page)(const clap_host_t* host, clap_id page_id);
} clap_host_remote_controls_t;
}

CLAP_ASSERT_LAYOUT(clap_remote_controls_page_t, 552, 4);
CLAP_ASSERT_FIELD(clap_remote_controls_page_t, page_id, 256);
CLAP_ASSERT_FIELD(clap_remote_controls_page_t, page_name, 260);
CLAP_ASSERT_FIELD(clap_remote_controls_page_t, param_ids, 516);
// The eight 4-byte ids run from 516 to 548. The bool there is followed by 3 bytes of padding,
// which gives 552 at alignment 4.
CLAP_ASSERT_FIELD(clap_remote_controls_page_t, is_for_preset, 548);
CLAP_ASSERT_LAYOUT(clap_plugin_remote_controls_t, 16, 8);
CLAP_ASSERT_FIELD(clap_plugin_remote_controls_t, get, 8);
CLAP_ASSERT_LAYOUT(clap_host_remote_controls_t, 16, 8);
CLAP_ASSERT_FIELD(clap_host_remote_controls_t, suggest_page, 8);
