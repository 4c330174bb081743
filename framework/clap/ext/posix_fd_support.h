/*
 * Lets the host's event loop watch file descriptors for the plug-in: the plug-in registers a
 * descriptor with the flags it cares about, and the host reports activity through on_fd.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

enum {
    CLAP_POSIX_FD_READ = 1 << 0,
    /* Bit 1 is skipped, so this flag is 4 and not 2; host and plug-in must agree on the number. */
    CLAP_POSIX_FD_ERROR = 1 << 2,
};
typedef uint32_t clap_posix_fd_flags;

typedef struct clap_plugin_posix_fd_support {
    void (*on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags flags);
} clap_plugin_posix_fd_support_t;

typedef struct clap_host_posix_fd_support {
    bool (*register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags flags);
    bool (*modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags flags);
    bool (*unregister_fd)(const clap_host_t* host, int fd);
} clap_host_posix_fd_support_t;
}

CLAP_ASSERT_LAYOUT(clap_plugin_posix_fd_support_t, 8, 8);
CLAP_ASSERT_LAYOUT(clap_host_posix_fd_support_t, 24, 8);
CLAP_ASSERT_FIELD(clap_host_posix_fd_support_t, modify_fd, 8);
CLAP_ASSERT_FIELD(clap_host_posix_fd_support_t, unregister_fd, 16);
