#include "framework/graphics/platform/X11ConnectionLoss.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace iplug::igraphics::platform {
namespace {

struct Watched {
    Display* display;
    void (*onLost)(void*);
    void* data;
};

// Xlib's I/O error handler is process-wide and its default exits; ours answers for our connections
// and passes the others to the handler it replaced. Errors may arrive on any thread.
std::mutex mutex;
std::vector<Watched> watched;
XIOErrorHandler previousHandler = nullptr;

bool IsWatched(Display* display) {
    std::lock_guard lock(mutex);
    return std::any_of(watched.begin(), watched.end(), [&](const Watched& w) { return w.display == display; });
}

int OnIoError(Display* display) {
    // Returning hands over to the connection's exit handler, which for ours does not exit.
    if (IsWatched(display)) return 0;
    XIOErrorHandler previous = nullptr;
    {
        std::lock_guard lock(mutex);
        previous = previousHandler;
    }
    return previous ? previous(display) : 0;
}

void OnExit(Display* display, void*) {
    void (*onLost)(void*) = nullptr;
    void* data = nullptr;
    {
        std::lock_guard lock(mutex);
        for (const Watched& w : watched)
            if (w.display == display) onLost = w.onLost, data = w.data;
    }
    if (onLost) onLost(data);
}

}  // namespace

void WatchConnection(Display* display, void (*onLost)(void*), void* data) {
    XSetIOErrorExitHandler(display, &OnExit, nullptr);
    std::lock_guard lock(mutex);
    if (watched.empty()) previousHandler = XSetIOErrorHandler(&OnIoError);
    watched.push_back({display, onLost, data});
}

void UnwatchConnection(Display* display) {
    std::lock_guard lock(mutex);
    std::erase_if(watched, [&](const Watched& w) { return w.display == display; });
    if (!watched.empty()) return;
    // The library may be unloaded after its last window: hand the handler back unless someone
    // installed theirs over ours meanwhile.
    XIOErrorHandler current = XSetIOErrorHandler(previousHandler);
    if (current != &OnIoError) XSetIOErrorHandler(current);
    previousHandler = nullptr;
}

}  // namespace iplug::igraphics::platform
