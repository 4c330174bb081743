#pragma once
#include "framework/clap/abi.h"

extern "C" {

typedef struct clap_istream {
    void* ctx;
    // Returns the number of bytes read; 0 at the end of the stream, negative on error.
    int64_t (*read)(const struct clap_istream* stream, void* buffer, uint64_t size);
} clap_istream_t;

typedef struct clap_ostream {
    void* ctx;
    // Returns the number of bytes written; negative on error.
    int64_t (*write)(const struct clap_ostream* stream, const void* buffer, uint64_t size);
} clap_ostream_t;
}

CLAP_ASSERT_LAYOUT(clap_istream_t, 16, 8);
CLAP_ASSERT_FIELD(clap_istream_t, read, 8);
CLAP_ASSERT_LAYOUT(clap_ostream_t, 16, 8);
CLAP_ASSERT_FIELD(clap_ostream_t, write, 8);
