#pragma once
// Shared building blocks of the CLAP 1.2.10 C ABI. Layouts are pinned with static_assert beside each
// declaration, because real hosts load this library and read these structures byte by byte.
#include <cstddef>
#include <cstdint>

#define CLAP_ASSERT_LAYOUT(type, size, align) \
    static_assert(sizeof(type) == (size) && alignof(type) == (align), #type " layout")
#define CLAP_ASSERT_FIELD(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "." #field " offset")

extern "C" {

typedef uint32_t clap_id;
static const clap_id CLAP_INVALID_ID = UINT32_MAX;

enum { CLAP_NAME_SIZE = 256, CLAP_PATH_SIZE = 1024 };

typedef int64_t clap_beattime;
typedef int64_t clap_sectime;

typedef struct clap_version {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} clap_version_t;

}  // extern "C"

constexpr uint32_t CLAP_VERSION_MAJOR = 1;
constexpr uint32_t CLAP_VERSION_MINOR = 2;
constexpr uint32_t CLAP_VERSION_REVISION = 10;
constexpr clap_version_t CLAP_VERSION = {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION};

CLAP_ASSERT_LAYOUT(clap_version_t, 12, 4);
CLAP_ASSERT_FIELD(clap_version_t, minor, 4);
CLAP_ASSERT_FIELD(clap_version_t, revision, 8);
static_assert(CLAP_INVALID_ID == 4294967295u);
