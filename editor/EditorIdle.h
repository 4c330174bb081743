// The editor-side half of metering and the safety net of the DELTA audition, run at every idle tick
// on the main thread whether or not an editor is open.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/MeterHistory.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/platform/PlatformWindow.h"

namespace orvane_editor {

struct IdleContext {
    // The open editor's surface, or null.
    iplug::igraphics::IGraphics* ui = nullptr;
    // The editor's window and the window system's answers about it; 0 and null offscreen.
    uintptr_t window = 0;
    const iplug::igraphics::platform::WindowQueries* queries = nullptr;
    std::atomic<bool>* deltaHeld = nullptr;
    orvane::MeterQueue* queue = nullptr;
    orvane::MeterHistory* history = nullptr;
    // The Active parameter's current value: the needle rests while the compressor is bypassed.
    double active = 1.0;
};

// Releases a DELTA audition the user no longer holds and mirrors the flag into the button; drains
// the meter queue into the history; asks the history view to redraw and feeds the needle.
void RefreshEditor(const IdleContext& c);

}  // namespace orvane_editor
