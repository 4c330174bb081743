/*
 * Lets the plug-in ask the host whether the calling thread is the main thread or an audio thread.
 */
#pragma once
#include "framework/clap/host.h"

extern "C" {

static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

typedef struct clap_host_thread_check {
    bool (*is_main_thread)(const clap_host_t* host);
    bool (*is_audio_thread)(const clap_host_t* host);
} clap_host_thread_check_t;
}

CLAP_ASSERT_LAYOUT(clap_host_thread_check_t, 16, 8);
CLAP_ASSERT_FIELD(clap_host_thread_check_t, is_audio_thread, 8);
