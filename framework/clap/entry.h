/*
 * The function table through which a host enters the library. Four padding bytes follow the
 * 12-byte version, putting init at 16.
 */
#pragma once
#include "framework/clap/abi.h"

extern "C" {

typedef struct clap_plugin_entry {
    clap_version_t clap_version;
    bool (*init)(const char* plugin_path);
    void (*deinit)(void);
    const void* (*get_factory)(const char* factory_id);
} clap_plugin_entry_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_entry_t, 40, 8);
CLAP_ASSERT_FIELD(clap_plugin_entry_t, init, 16);
CLAP_ASSERT_FIELD(clap_plugin_entry_t, deinit, 24);
CLAP_ASSERT_FIELD(clap_plugin_entry_t, get_factory, 32);
