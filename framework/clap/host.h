/*
 * Defines the table a host hands to the plug-in: its identity, an opaque host_data pointer, and
 * callbacks that look up extensions or make requests. Each callback takes the table itself as its
 * first argument, which does the work of an object pointer across the C boundary.
 */
#pragma once
#include "framework/clap/abi.h"

extern "C" {

typedef struct clap_host {
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void* (*get_extension)(const struct clap_host* host, const char* extension_id);
    void (*request_restart)(const struct clap_host* host);
    void (*request_process)(const struct clap_host* host);
    void (*request_callback)(const struct clap_host* host);
} clap_host_t;
}

CLAP_ASSERT_LAYOUT(clap_host_t, 88, 8);
CLAP_ASSERT_FIELD(clap_host_t, host_data, 16);
CLAP_ASSERT_FIELD(clap_host_t, name, 24);
CLAP_ASSERT_FIELD(clap_host_t, vendor, 32);
CLAP_ASSERT_FIELD(clap_host_t, url, 40);
CLAP_ASSERT_FIELD(clap_host_t, version, 48);
CLAP_ASSERT_FIELD(clap_host_t, get_extension, 56);
CLAP_ASSERT_FIELD(clap_host_t, request_restart, 64);
CLAP_ASSERT_FIELD(clap_host_t, request_process, 72);
CLAP_ASSERT_FIELD(clap_host_t, request_callback, 80);
