/*
 * Lets a host ask a plug-in for its audio ports, and a plug-in tell the host that they have
 * changed. Inputs and outputs are numbered separately, so an index means nothing without its
 * is_input.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

/* Each source file gets its own copy of these arrays, so names are compared by their characters,
   not by address. */
static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
static const char CLAP_PORT_MONO[] = "mono";
static const char CLAP_PORT_STEREO[] = "stereo";

enum {
    CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
    CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
    CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
    CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
};

/* The id and the 256-byte name end at 260, where the flags begin; four bytes of tail padding bring
   the size from 284 to 288. */
typedef struct clap_audio_port_info {
    clap_id id;
    char name[CLAP_NAME_SIZE];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
} clap_audio_port_info_t;

typedef struct clap_plugin_audio_ports {
    uint32_t (*count)(const clap_plugin_t* plugin, bool is_input);
    bool (*get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
} clap_plugin_audio_ports_t;

typedef struct clap_host_audio_ports {
    bool (*is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
    void (*rescan)(const clap_host_t* host, uint32_t flags);
} clap_host_audio_ports_t;
}

CLAP_ASSERT_LAYOUT(clap_audio_port_info_t, 288, 8);
CLAP_ASSERT_FIELD(clap_audio_port_info_t, name, 4);
CLAP_ASSERT_FIELD(clap_audio_port_info_t, flags, 260);
CLAP_ASSERT_FIELD(clap_audio_port_info_t, channel_count, 264);
CLAP_ASSERT_FIELD(clap_audio_port_info_t, port_type, 272);
CLAP_ASSERT_FIELD(clap_audio_port_info_t, in_place_pair, 280);
CLAP_ASSERT_LAYOUT(clap_plugin_audio_ports_t, 16, 8);
CLAP_ASSERT_FIELD(clap_plugin_audio_ports_t, get, 8);
CLAP_ASSERT_LAYOUT(clap_host_audio_ports_t, 16, 8);
CLAP_ASSERT_FIELD(clap_host_audio_ports_t, rescan, 8);
