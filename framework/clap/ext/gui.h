/*
 * Connects a plug-in's editor window to the host. The host drives the plug-in's table: it creates
 * the editor for one window system, negotiates a size, attaches it to a parent window and shows
 * it, and destroy undoes create. The host's own table carries requests the other way, such as a
 * resize started inside the editor. Both are plain arrays of function pointers, so the order of
 * members is part of the interface.
 */
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

/* These strings name the window system in calls and in clap_window; compare their contents, since
   each source file has its own copies. */
static const char CLAP_EXT_GUI[] = "clap.gui";
static const char CLAP_WINDOW_API_WIN32[] = "win32";
static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
static const char CLAP_WINDOW_API_X11[] = "x11";
static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

typedef void* clap_hwnd;
typedef void* clap_nsview;
/* Eight bytes on 64-bit Linux and macOS but four on 64-bit Windows; the pointers beside it keep
   the union at eight in both cases. */
typedef unsigned long clap_xwnd;

/* The api string says which union member is valid, so check it before reading a handle. The union
   is unnamed, so its members are reached directly, as in window->win32. */
typedef struct clap_window {
    const char* api;
    union {
        clap_nsview cocoa;
        clap_xwnd x11;
        clap_hwnd win32;
        void* ptr;
    };
} clap_window_t;

/* Three bools and one padding byte put the ratio at offset 4. The two ratio numbers matter only
   when preserve_aspect_ratio is set; a 1400 x 910 editor would reduce to 20 and 13. */
typedef struct clap_gui_resize_hints {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
} clap_gui_resize_hints_t;

/* Fifteen pointers of 8 bytes make the 120 asserted below. A host calls by offset, so inserting or
   swapping members would make it call the wrong function. */
typedef struct clap_plugin_gui {
    bool (*is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool (*get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool (*create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void (*destroy)(const clap_plugin_t* plugin);
    bool (*set_scale)(const clap_plugin_t* plugin, double scale);
    bool (*get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*can_resize)(const clap_plugin_t* plugin);
    bool (*get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    /* Width and height are read and written in place: the proposed size goes in, and a size the
       editor can take comes out. set_size takes its numbers by value and cannot correct them. */
    bool (*adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool (*set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool (*set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool (*set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void (*suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool (*show)(const clap_plugin_t* plugin);
    bool (*hide)(const clap_plugin_t* plugin);
} clap_plugin_gui_t;

/* Calls from the plug-in to the host. The requests return false when refused, so the editor must
   not assume its new size or visibility beforehand. */
typedef struct clap_host_gui {
    void (*resize_hints_changed)(const clap_host_t* host);
    bool (*request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool (*request_show)(const clap_host_t* host);
    bool (*request_hide)(const clap_host_t* host);
    void (*closed)(const clap_host_t* host, bool was_destroyed);
} clap_host_gui_t;
}

CLAP_ASSERT_LAYOUT(clap_window_t, 16, 8);
CLAP_ASSERT_FIELD(clap_window_t, ptr, 8);
CLAP_ASSERT_LAYOUT(clap_gui_resize_hints_t, 12, 4);
CLAP_ASSERT_FIELD(clap_gui_resize_hints_t, can_resize_vertically, 1);
CLAP_ASSERT_FIELD(clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
CLAP_ASSERT_FIELD(clap_gui_resize_hints_t, aspect_ratio_width, 4);
CLAP_ASSERT_FIELD(clap_gui_resize_hints_t, aspect_ratio_height, 8);
CLAP_ASSERT_LAYOUT(clap_plugin_gui_t, 120, 8);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, get_preferred_api, 8);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, create, 16);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, destroy, 24);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, set_scale, 32);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, get_size, 40);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, can_resize, 48);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, get_resize_hints, 56);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, adjust_size, 64);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, set_size, 72);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, set_parent, 80);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, set_transient, 88);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, suggest_title, 96);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, show, 104);
CLAP_ASSERT_FIELD(clap_plugin_gui_t, hide, 112);
CLAP_ASSERT_LAYOUT(clap_host_gui_t, 40, 8);
CLAP_ASSERT_FIELD(clap_host_gui_t, request_resize, 8);
CLAP_ASSERT_FIELD(clap_host_gui_t, request_show, 16);
CLAP_ASSERT_FIELD(clap_host_gui_t, request_hide, 24);
CLAP_ASSERT_FIELD(clap_host_gui_t, closed, 32);
