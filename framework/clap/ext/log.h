/*
 * Gives the plug-in one host callback for log messages, each sent with a severity that tells the
 * host how serious it is.
 */
#pragma once
#include "framework/clap/host.h"

extern "C" {

static const char CLAP_EXT_LOG[] = "clap.log";

enum {
    CLAP_LOG_WARNING = 2,
    CLAP_LOG_HOST_MISBEHAVING = 5,
};
typedef int32_t clap_log_severity;

typedef struct clap_host_log {
    void (*log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
} clap_host_log_t;
}

CLAP_ASSERT_LAYOUT(clap_host_log_t, 8, 8);
