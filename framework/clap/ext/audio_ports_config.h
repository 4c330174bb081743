/*
 * Offers a host whole port arrangements to pick from, instead of single ports. The host counts the
 * configurations, reads each by index, and selects one by the id it found there; the plug-in can
 * ask for the list to be read again.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";
static const char CLAP_EXT_AUDIO_PORTS_CONFIG_INFO[] = "clap.audio-ports-config-info/1";

/* Each bool is followed by three padding bytes: has_main_input at 268 puts its channel count at
   272, and has_main_output at 288 puts its own at 292. */
typedef struct clap_audio_ports_config {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t input_port_count;
    uint32_t output_port_count;
    /* When this is false, the two main input fields after it describe nothing; has_main_output
       governs its pair likewise. */
    bool has_main_input;
    uint32_t main_input_channel_count;
    const char* main_input_port_type;
    bool has_main_output;
    uint32_t main_output_channel_count;
    const char* main_output_port_type;
} clap_audio_ports_config_t;

typedef struct clap_plugin_audio_ports_config {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, clap_audio_ports_config_t* config);
    /* Takes the id from a configuration, not the index given to get; the two need not be equal. */
    bool (*select)(const clap_plugin_t* plugin, clap_id config_id);
} clap_plugin_audio_ports_config_t;

typedef struct clap_host_audio_ports_config {
    void (*rescan)(const clap_host_t* host);
} clap_host_audio_ports_config_t;
}

CLAP_ASSERT_LAYOUT(clap_audio_ports_config_t, 304, 8);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, name, 4);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, input_port_count, 260);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, output_port_count, 264);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, has_main_input, 268);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, main_input_channel_count, 272);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, main_input_port_type, 280);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, has_main_output, 288);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, main_output_channel_count, 292);
CLAP_ASSERT_FIELD(clap_audio_ports_config_t, main_output_port_type, 296);
CLAP_ASSERT_LAYOUT(clap_plugin_audio_ports_config_t, 24, 8);
CLAP_ASSERT_FIELD(clap_plugin_audio_ports_config_t, get, 8);
CLAP_ASSERT_FIELD(clap_plugin_audio_ports_config_t, select, 16);
CLAP_ASSERT_LAYOUT(clap_host_audio_ports_config_t, 8, 8);
