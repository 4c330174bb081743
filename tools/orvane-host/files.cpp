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

std::string system_error(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

}  // namespace

std::vector<uint8_t> read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw Error(system_error("cannot open", path));
    std::vector<uint8_t> bytes;
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            const std::string message = system_error("cannot read", path);
            ::close(fd);
            throw Error(message);
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return bytes;
}

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
    const size_t slash = target_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (base.empty()) throw Error("'" + target_ + "' is not a file name");
    temp_ = dir + "." + base + ".partial-XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    if (fd_ < 0) throw Error(system_error("cannot create a file beside", target_));
    // mkstemp creates 0600; give the result the permissions a plain create would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

PendingFile::~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(temp_.c_str());
}

void PendingFile::commit() {
    if (fd_ >= 0) {
        if (::close(fd_) != 0) {
            fd_ = -1;
            throw Error(system_error("cannot write", target_));
        }
        fd_ = -1;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) throw Error(system_error("cannot write", target_));
    committed_ = true;
}

void write_file_atomically(const std::string& path, std::span<const uint8_t> bytes) {
    PendingFile file(path);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error(system_error("cannot write", path));
        }
        done += static_cast<size_t>(n);
    }
    file.commit();
}

}  // namespace orvane_host
