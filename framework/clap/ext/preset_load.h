/*
 * Lets the host tell a running plug-in to load a preset, and lets the plug-in report success or
 * failure, naming the preset by the same location kind, location and load key.
 */
#pragma once
#include "framework/clap/host.h"
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_PRESET_LOAD[] = "clap.preset-load/2";
// A second id for the same extension, which a host may ask for instead of the one above.
static const char CLAP_EXT_PRESET_LOAD_COMPAT[] = "clap.preset-load.draft/2";

typedef struct clap_plugin_preset_load {
    // Main thread. For the PLUGIN location kind the location is null and the load key names the preset.
    bool (*from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                          const char* load_key);
} clap_plugin_preset_load_t;

typedef struct clap_host_preset_load {
    void (*on_error)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key,
                     int32_t os_error, const char* msg);
    void (*loaded)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key);
} clap_host_preset_load_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_preset_load_t, 8, 8);
CLAP_ASSERT_LAYOUT(clap_host_preset_load_t, 16, 8);
CLAP_ASSERT_FIELD(clap_host_preset_load_t, loaded, 8);
