/*
 * Lays out the binary interface through which host and plug-in share parameters. The plug-in's
 * table lets the host enumerate parameters by index and then read, format and parse values by id,
 * while the host's table lets the plug-in ask for a rescan, a clear or a flush. The two sides are
 * compiled apart, so the assertions at the end pin the sizes and offsets they have to agree on.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_PARAMS[] = "clap.params";

enum {
    CLAP_PARAM_IS_STEPPED = 1 << 0,
    CLAP_PARAM_IS_PERIODIC = 1 << 1,
    CLAP_PARAM_IS_HIDDEN = 1 << 2,
    CLAP_PARAM_IS_READONLY = 1 << 3,
    CLAP_PARAM_IS_BYPASS = 1 << 4,
    CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
    /* The bits jump from 5 to 10 here and from 10 to 15 on the next line. The values are part of
       the ABI, so they can't be renumbered to close the gaps. */
    CLAP_PARAM_IS_MODULATABLE = 1 << 10,
    CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
    CLAP_PARAM_IS_ENUM = 1 << 16,
};
typedef uint32_t clap_param_info_flags;

typedef struct clap_param_info {
    clap_id id;
    clap_param_info_flags flags;
    void* cookie;
    /* Both texts are stored inline, so the caller of get_info supplies the whole struct and no
       string ownership crosses the boundary. */
    char name[CLAP_NAME_SIZE];
    char module[CLAP_PATH_SIZE];
    double min_value;
    double max_value;
    double default_value;
} clap_param_info_t;

typedef struct clap_plugin_params {
    uint32_t (*count)(const clap_plugin_t* plugin);
    bool (*get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool (*get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    bool (*value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                          uint32_t out_buffer_capacity);
    bool (*text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                          double* out_value);
    void (*flush)(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
} clap_plugin_params_t;

enum {
    CLAP_PARAM_RESCAN_VALUES = 1 << 0,
};
typedef uint32_t clap_param_rescan_flags;

typedef uint32_t clap_param_clear_flags;

typedef struct clap_host_params {
    void (*rescan)(const clap_host_t* host, clap_param_rescan_flags flags);
    void (*clear)(const clap_host_t* host, clap_id param_id, clap_param_clear_flags flags);
    void (*request_flush)(const clap_host_t* host);
} clap_host_params_t;
}

CLAP_ASSERT_LAYOUT(clap_param_info_t, 1320, 8);
CLAP_ASSERT_FIELD(clap_param_info_t, flags, 4);
CLAP_ASSERT_FIELD(clap_param_info_t, cookie, 8);
CLAP_ASSERT_FIELD(clap_param_info_t, name, 16);
CLAP_ASSERT_FIELD(clap_param_info_t, module, 272);
/* name takes 256 bytes from 16 and module 1024 bytes from 272, so the doubles start at 1296
   without padding, and three of them end at 1320. */
CLAP_ASSERT_FIELD(clap_param_info_t, min_value, 1296);
CLAP_ASSERT_FIELD(clap_param_info_t, max_value, 1304);
CLAP_ASSERT_FIELD(clap_param_info_t, default_value, 1312);
CLAP_ASSERT_LAYOUT(clap_plugin_params_t, 48, 8);
CLAP_ASSERT_FIELD(clap_plugin_params_t, get_info, 8);
CLAP_ASSERT_FIELD(clap_plugin_params_t, get_value, 16);
CLAP_ASSERT_FIELD(clap_plugin_params_t, value_to_text, 24);
CLAP_ASSERT_FIELD(clap_plugin_params_t, text_to_value, 32);
CLAP_ASSERT_FIELD(clap_plugin_params_t, flush, 40);
CLAP_ASSERT_LAYOUT(clap_host_params_t, 24, 8);
CLAP_ASSERT_FIELD(clap_host_params_t, clear, 8);
CLAP_ASSERT_FIELD(clap_host_params_t, request_flush, 16);
static_assert(CLAP_PARAM_REQUIRES_PROCESS == 32768 && CLAP_PARAM_IS_ENUM == 65536);
