// What a leak shows up as: descriptors and shared-memory segments of this process, and clients
// of the X server.
#pragma once

#include <X11/Xlib.h>

namespace orvane_test {

int OpenDescriptors();
// Segments this process created (other processes on the machine make theirs).
int SharedMemorySegments();
// Clients connected to the server, or -1 without the X-Resource extension.
int ServerClients(Display* display);

}  // namespace orvane_test
