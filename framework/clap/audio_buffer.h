/*
 * One port's audio as channel pointers, single or double precision. The asserted offsets need
 * 8-byte pointers, so a 32-bit build stops here.
 */
#pragma once
#include "framework/clap/abi.h"

extern "C" {

typedef struct clap_audio_buffer {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
} clap_audio_buffer_t;
}

CLAP_ASSERT_LAYOUT(clap_audio_buffer_t, 32, 8);
CLAP_ASSERT_FIELD(clap_audio_buffer_t, data64, 8);
CLAP_ASSERT_FIELD(clap_audio_buffer_t, channel_count, 16);
CLAP_ASSERT_FIELD(clap_audio_buffer_t, latency, 20);
CLAP_ASSERT_FIELD(clap_audio_buffer_t, constant_mask, 24);
