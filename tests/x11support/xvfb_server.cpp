/*
 * Starts Xvfb in a child process, learns its display number through a pipe and exports it as
 * DISPLAY for the whole process. The constructor reports failure through the error text and an
 * empty name. Stop ends and reaps the child, and a second call does nothing because pid is reset.
 */
#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orvane_test {

XvfbServer::XvfbServer(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "pipe failed";
        return;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    pid = fork();
    if (pid == 0) {
        const std::string fd = std::to_string(fds[1]);
        // Its own process group, so that a test runner's signals do not reach it twice.
        setpgid(0, 0);
        execl(ORVANE_XVFB, ORVANE_XVFB, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
              screen.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies gives end of file, so the
    // loop below ends at once instead of waiting out its 20 seconds.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        error = "fork failed";
        return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error = std::string("Xvfb (") + ORVANE_XVFB + ") did not start";
        Stop();
        return;
    }
    name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    Stop();
}

void XvfbServer::Stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace orvane_test
