/*
 * Defines what the host passes to process for one block and the status it gets back. The block
 * bundles a frame count, transport, audio buffers and two event lists, one to read and one to
 * write.
 */
#pragma once
#include "framework/clap/audio_buffer.h"
#include "framework/clap/events.h"

extern "C" {

enum {
    CLAP_PROCESS_ERROR = 0,
    CLAP_PROCESS_CONTINUE = 1,
    CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
    CLAP_PROCESS_TAIL = 3,
    CLAP_PROCESS_SLEEP = 4,
};
typedef int32_t clap_process_status;

typedef struct clap_process {
    int64_t steady_time;
    uint32_t frames_count;
    const clap_event_transport_t* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
} clap_process_t;
}

CLAP_ASSERT_LAYOUT(clap_process_t, 64, 8);
CLAP_ASSERT_FIELD(clap_process_t, frames_count, 8);
CLAP_ASSERT_FIELD(clap_process_t, transport, 16);
CLAP_ASSERT_FIELD(clap_process_t, audio_inputs, 24);
CLAP_ASSERT_FIELD(clap_process_t, audio_outputs, 32);
/* The two 32-bit counts share one 8-byte slot at 40 and 44, so in_events follows at 48 without
   padding. */
CLAP_ASSERT_FIELD(clap_process_t, audio_inputs_count, 40);
CLAP_ASSERT_FIELD(clap_process_t, audio_outputs_count, 44);
CLAP_ASSERT_FIELD(clap_process_t, in_events, 48);
CLAP_ASSERT_FIELD(clap_process_t, out_events, 56);
