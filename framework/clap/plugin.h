/*
 * Defines the binary interface of a plug-in instance and the descriptor that identifies it. The
 * host drives the instance in a nested order: init, then activate, then start_processing before
 * process, with stop_processing, deactivate and destroy undoing these in reverse. Each function
 * takes the table as its first argument, and plugin_data carries the instance's own state.
 * Optional features are reached through get_extension by id string.
 */
#pragma once
#include "framework/clap/host.h"
#include "framework/clap/process.h"

extern "C" {

typedef struct clap_plugin_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    /* The array carries no count; a null entry ends it, so leaving that entry out would send the
       host past the end. */
    const char* const* features;
} clap_plugin_descriptor_t;

typedef struct clap_plugin {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool (*init)(const struct clap_plugin* plugin);
    void (*destroy)(const struct clap_plugin* plugin);
    /* The sample rate and frame limits hold until deactivate, so buffers can be sized here for
       max_frames_count. */
    bool (*activate)(const struct clap_plugin* plugin, double sample_rate, uint32_t min_frames_count,
                     uint32_t max_frames_count);
    void (*deactivate)(const struct clap_plugin* plugin);
    bool (*start_processing)(const struct clap_plugin* plugin);
    void (*stop_processing)(const struct clap_plugin* plugin);
    void (*reset)(const struct clap_plugin* plugin);
    clap_process_status (*process)(const struct clap_plugin* plugin, const clap_process_t* process);
    const void* (*get_extension)(const struct clap_plugin* plugin, const char* id);
    void (*on_main_thread)(const struct clap_plugin* plugin);
} clap_plugin_t;
}

#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
#define CLAP_PLUGIN_FEATURE_COMPRESSOR "compressor"
#define CLAP_PLUGIN_FEATURE_STEREO "stereo"
#define CLAP_PLUGIN_FEATURE_MONO "mono"

CLAP_ASSERT_LAYOUT(clap_plugin_descriptor_t, 88, 8);
/* The version struct is three 32-bit numbers, 12 bytes in all, so 4 bytes of padding precede this
   pointer at 16. */
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, id, 16);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, name, 24);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, vendor, 32);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, url, 40);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, manual_url, 48);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, support_url, 56);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, version, 64);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, description, 72);
CLAP_ASSERT_FIELD(clap_plugin_descriptor_t, features, 80);

CLAP_ASSERT_LAYOUT(clap_plugin_t, 96, 8);
CLAP_ASSERT_FIELD(clap_plugin_t, plugin_data, 8);
CLAP_ASSERT_FIELD(clap_plugin_t, init, 16);
CLAP_ASSERT_FIELD(clap_plugin_t, destroy, 24);
CLAP_ASSERT_FIELD(clap_plugin_t, activate, 32);
CLAP_ASSERT_FIELD(clap_plugin_t, deactivate, 40);
CLAP_ASSERT_FIELD(clap_plugin_t, start_processing, 48);
CLAP_ASSERT_FIELD(clap_plugin_t, stop_processing, 56);
CLAP_ASSERT_FIELD(clap_plugin_t, reset, 64);
CLAP_ASSERT_FIELD(clap_plugin_t, process, 72);
CLAP_ASSERT_FIELD(clap_plugin_t, get_extension, 80);
CLAP_ASSERT_FIELD(clap_plugin_t, on_main_thread, 88);
