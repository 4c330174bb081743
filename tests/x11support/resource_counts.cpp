/*
 * Counts live resources afresh on each call, from /proc for this process and from the X server for
 * its clients, with no state kept between calls.
 */
#include "resource_counts.h"

#include <X11/extensions/XRes.h>
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace orvane_test {

// The count includes ".", ".." and the directory's own descriptor, three more than are otherwise
// open, so the difference between two calls is what tells something.
int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

int SharedMemorySegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    std::getline(in, line);  // the heading
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, size = 0, creator = 0;
        std::string perms;
        fields >> key >> id >> perms >> size >> creator;
        n += creator == getpid();
    }
    return n;
}

int ServerClients(Display* display) {
    int events = 0, errors = 0;
    if (!XResQueryExtension(display, &events, &errors)) return -1;
    int count = 0;
    XResClient* clients = nullptr;
    XResQueryClients(display, &count, &clients);
    if (clients) XFree(clients);
    return count;
}

}  // namespace orvane_test
