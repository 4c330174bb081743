// A private virtual X server for the window tests: started on a display number the server picks
// itself (-displayfd), so tests run on machines without a display and beside each other.
#pragma once

#include <sys/types.h>
#include <string>

namespace orvane_test {

class XvfbServer {
public:
    // Starts the server with one screen of the given geometry (WIDTHxHEIGHTxDEPTH) and points
    // DISPLAY at it; Name() is empty if it did not come up.
    explicit XvfbServer(const std::string& screen = "1024x768x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Name() const { return name; }
    const std::string& Error() const { return error; }
    // Ends the server now (to test a lost connection).
    void Stop();

private:
    pid_t pid = -1;
    std::string name, error;
};

}  // namespace orvane_test
