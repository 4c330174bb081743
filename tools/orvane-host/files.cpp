/*
 * Reads whole files and writes files so that the target name never shows partial content.
 * PendingFile creates a temporary file, the caller fills it through Fd, and Commit closes and
 * renames it; WriteFileAtomically runs these steps for a block of bytes.
 */
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hostkit/error.h"

namespace orvane_host {

using hostkit::Error;

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

}  // namespace

std::vector<uint8_t> ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw Error(SystemError("cannot open", path));
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // The message is built before close, which may overwrite errno.
            const std::string message = SystemError("cannot read", path);
            ::close(fd);
            throw Error(message);
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

PendingFile::PendingFile(std::string path) : target(std::move(path)) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // A path that ends in a slash leaves no base name.
    if (base.empty()) throw Error("'" + target + "' is not a file name");
    // Staying in the target's folder keeps the rename within one file system. "out/a.wav" becomes
    // "out/.a.wav.partial-" plus six characters chosen by mkstemp.
    temp = dir + "." + base + ".partial-XXXXXX";
    fd = ::mkstemp(temp.data());
    if (fd < 0) throw Error(SystemError("cannot create a file beside", target));
    // mkstemp creates 0600; give the result the permissions a plain create would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

PendingFile::~PendingFile() {
    if (fd >= 0) ::close(fd);
    if (!committed) ::unlink(temp.c_str());
}

void PendingFile::Commit() {
    if (fd >= 0) {
        // Close can report a delayed write error, so its result decides whether the rename
        // happens. The descriptor is cleared either way, or the destructor would close it again.
        if (::close(fd) != 0) {
            fd = -1;
            throw Error(SystemError("cannot write", target));
        }
        fd = -1;
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) throw Error(SystemError("cannot write", target));
    // Set only after the rename, so the destructor removes the temporary file after any earlier
    // failure.
    committed = true;
}

void WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    PendingFile file(path);
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than offered, so the loop continues from what was accepted.
        const ssize_t n = ::write(file.Fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(SystemError("cannot write", path));
        }
        done += static_cast<size_t>(n);
    }
    file.Commit();
}

}  // namespace orvane_host
