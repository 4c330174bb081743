#include "hostkit/stderr_capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "hostkit/error.h"

namespace hostkit {

StderrCapture::StderrCapture() {
    char name[] = "/tmp/hostkit-stderr-XXXXXX";
    file_ = ::mkstemp(name);
    if (file_ < 0) throw Error("cannot create a file to capture stderr");
    ::unlink(name);
    std::cerr.flush();
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(file_, 2);
}

StderrCapture::~StderrCapture() { finish(); }

std::string StderrCapture::finish() {
    if (saved_ < 0) return {};
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    std::string text;
    ::lseek(file_, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(file_, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(file_);
    file_ = -1;
    return text;
}

}  // namespace hostkit
