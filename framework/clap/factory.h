/*
 * Gives the host its way to the plug-ins of a library: it counts them, reads each descriptor by
 * index, then passes an id from a descriptor to create_plugin along with the table the instance
 * will call back.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

typedef struct clap_plugin_factory {
    uint32_t (*get_plugin_count)(const struct clap_plugin_factory* factory);
    const clap_plugin_descriptor_t* (*get_plugin_descriptor)(const struct clap_plugin_factory* factory, uint32_t index);
    const clap_plugin_t* (*create_plugin)(const struct clap_plugin_factory* factory, const clap_host_t* host,
                                          const char* plugin_id);
} clap_plugin_factory_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_factory_t, 24, 8);
CLAP_ASSERT_FIELD(clap_plugin_factory_t, get_plugin_descriptor, 8);
CLAP_ASSERT_FIELD(clap_plugin_factory_t, create_plugin, 16);
