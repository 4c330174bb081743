// A private extension of Orvane for its own tools: the editor drawn offscreen with the same surface,
// layout and idle refresh as in a window, on a clock the caller advances, so that a picture shows
// the needle and the history of audio rendered faster than real time. Main thread only.
#pragma once
#include "framework/clap/plugin.h"

extern "C" {

static const char ORVANE_EXT_EDITOR_SNAPSHOT[] = "org.Halvendt.Orvane.editor-snapshot/1";

typedef struct orvane_editor_snapshot {
    // Opens the editor without a window at a draw scale (clamped to the editor's limits); it counts
    // as an open editor, so meters flow to it. False if an editor is already open.
    bool (*open)(const clap_plugin_t* plugin, double drawScale);
    // One idle tick after the editor's clock advanced by the given seconds.
    void (*idle)(const clap_plugin_t* plugin, double seconds);
    // Draws what changed and copies the pixels (0xAARRGGBB, alpha premultiplied, rows of width
    // pixels) when capacity (in pixels) suffices; the size is given either way.
    bool (*render)(const clap_plugin_t* plugin, uint32_t* pixels, uint32_t capacity, uint32_t* width, uint32_t* height);
    void (*close)(const clap_plugin_t* plugin);
} orvane_editor_snapshot_t;
}
