/*
 * Runs the orvane-host executable as a child process, and converts between planar signals and WAV
 * files through libsndfile. A run sends the tool's output to files in a temporary folder of its
 * own, or its error stream to a pseudo-terminal, and reads the files back once the child has
 * ended. A file that cannot be opened as WAV or a tool that cannot be started throws, while a tool
 * that starts and then fails is reported through the result's status.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sndfile.h>

extern char** environ;

namespace orvane_test {

void WriteWav(const std::string& path, const hostkit::Signal& signal, int rate, int subtype) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(signal.size());
    info.format = SF_FORMAT_WAV | subtype;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error("cannot write test WAV " + path + ": " + sf_strerror(nullptr));
    // The first channel sets the length for the whole file, so the others must have at least as
    // many samples. A signal without channels counts as zero frames.
    const size_t frames = signal.empty() ? 0 : signal[0].size();
    std::vector<double> interleaved(frames * signal.size());
    // libsndfile takes whole frames, one sample per channel in turn: in stereo, frame 3 goes to
    // indexes 6 and 7.
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < signal.size(); ++c) interleaved[i * signal.size() + c] = signal[c][i];
    sf_writef_double(f, interleaved.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
}

Wav ReadWav(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) throw std::runtime_error("cannot read test WAV " + path + ": " + sf_strerror(nullptr));
    std::vector<double> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_double(f, interleaved.data(), info.frames);
    sf_close(f);
    Wav w;
    w.rate = info.samplerate;
    w.format = info.format;
    w.signal.assign(static_cast<size_t>(info.channels), std::vector<double>(static_cast<size_t>(info.frames)));
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < w.signal.size(); ++c) w.signal[c][i] = interleaved[i * w.signal.size() + c];
    return w;
}

namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& args, EErrorStream err) {
    // Removed when the function returns, so both files have to be read before that.
    TempDir dir;
    const std::string outPath = dir.File("stdout"), errPath = dir.File("stderr");
    int terminal = -1;
    std::string terminalName;
    if (err == EErrorStream::Terminal) {
        // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
        // process.
        terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
        terminalName = ::ptsname(terminal);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is at its end from the start, so a tool that reads it does not wait for the
    // test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (terminal >= 0) {
        posix_spawn_file_actions_addopen(&actions, 2, terminalName.c_str(), O_WRONLY | O_NOCTTY, 0);
        // The child keeps only its own end of the terminal, opened as descriptor 2 just above.
        posix_spawn_file_actions_addclose(&actions, terminal);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }

    // argv holds pointers into these strings, so the vector must be complete before they are taken
    // and stay untouched until posix_spawn returns. The first entry is the program itself, and a
    // null pointer ends the list.
    std::vector<std::string> all{ORVANE_HOST_EXE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // Passing environ lets the tool see variables set by the test, such as the one a live
    // UserDataFolder has changed.
    const int rc = posix_spawn(&pid, ORVANE_HOST_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (terminal >= 0) ::close(terminal);
        throw std::runtime_error("cannot start " + std::string(ORVANE_HOST_EXE));
    }
    // The terminal is drained while the tool runs, so that a full terminal buffer never stalls it;
    // reading ends when the tool's end of the terminal closes.
    std::string terminalText;
    std::thread reader;
    if (terminal >= 0) {
        reader = std::thread([&] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;) terminalText.append(buffer, size_t(n));
        });
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Joining first makes terminalText complete and readable without a lock, and the descriptor
    // may be closed only when the thread no longer reads from it.
    if (reader.joinable()) reader.join();
    if (terminal >= 0) ::close(terminal);

    ToolResult r;
    // An exit code of 3 stays 3, while a tool ended by signal 11 gives 139.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(outPath);
    r.err = terminal >= 0 ? terminalText : Slurp(errPath);
    return r;
}

}  // namespace orvane_test
