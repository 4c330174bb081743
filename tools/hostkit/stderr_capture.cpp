/*
 * Swaps descriptor 2 for a temporary file and later reads that file back as a string. The
 * constructor keeps a duplicate of the real stderr, and Finish restores it before reading. The
 * destructor also goes through Finish, so stderr comes back even if nobody asked for the text.
 */
#include "hostkit/stderr_capture.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "hostkit/error.h"

namespace hostkit {

namespace {

// A file in the system's temporary folder that disappears once closed.
int OpenAnonymousFile() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
#if defined(_WIN32)
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto name = folder / ("hostkit-stderr-" + std::to_string(random()) + ".txt");
        const int fd =
            ::_wopen(name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY, _S_IREAD | _S_IWRITE);
        if (fd >= 0) return fd;
    }
    return -1;
#else
    std::string name = (folder / "hostkit-stderr-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    // On POSIX the unlinked file lives on until its descriptor is closed.
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
#endif
}

}  // namespace

StderrCapture::StderrCapture() {
    file = OpenAnonymousFile();
    if (file < 0) throw Error("cannot create a file to capture stderr");
    // Text buffered before the swap must still reach the real stderr.
    std::cerr.flush();
    std::fflush(stderr);
    saved = ::dup(2);
    ::dup2(file, 2);
}

StderrCapture::~StderrCapture() {
    Finish();
}

std::string StderrCapture::Finish() {
    // A negative descriptor marks a finished capture, so the destructor does nothing after an
    // explicit Finish.
    if (saved < 0) return {};
    std::cerr.flush();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    saved = -1;
    std::string text;
    ::lseek(file, 0, SEEK_SET);
    char buf[4096];
    for (int n; (n = static_cast<int>(::read(file, buf, sizeof buf))) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(file);
    file = -1;
    return text;
}

}  // namespace hostkit
