#pragma once
// Helpers shared by the host-level test executables: temporary folders, WAV files and running the
// orvane-host tool as a child process.
#include <string>
#include <vector>

#include "hostkit/audio.h"

namespace host_test {

// A fresh folder under /tmp, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Names of every entry, hidden ones included, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

struct Wav {
    hostkit::Signal signal;  // planar
    int rate = 0;
    int format = 0;  // libsndfile format word
};

// Writes planar samples as a WAV with the given libsndfile subtype (e.g. SF_FORMAT_FLOAT).
void write_wav(const std::string& path, const hostkit::Signal& signal, int rate, int subtype);
Wav read_wav(const std::string& path);

struct ToolResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Where the tool's standard error goes: a file, or a terminal (a pseudo-terminal read by the test).
enum class ErrorStream { File, Terminal };

// Runs the orvane-host executable with the given arguments and collects its output.
ToolResult run_tool(const std::vector<std::string>& args, ErrorStream err = ErrorStream::File);

std::vector<double> sine(double amplitude, double frequency, int rate, size_t frames);

}  // namespace host_test
