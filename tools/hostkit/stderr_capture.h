#pragma once
#include <string>

namespace hostkit {

// Redirects file descriptor 2 into a temporary file for its lifetime, so that what a plug-in writes to
// stderr (when its host has no log) can be inspected. Not thread-safe; one at a time.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores stderr and returns everything written since construction. Later calls return "".
    std::string Finish();

private:
    int saved = -1;
    int file = -1;
};

}  // namespace hostkit
