#pragma once
// WAV files and the orvane-host tool run as a child process, for the tests of the tool (built where
// libsndfile is).
#include <string>
#include <vector>

#include "host_test_support.h"
#include "hostkit/audio.h"

namespace orvane_test {

struct Wav {
    hostkit::Signal signal;  // planar
    int rate = 0;
    int format = 0;  // libsndfile format word
};

// Writes planar samples as a WAV with the given libsndfile subtype (e.g. SF_FORMAT_FLOAT).
void WriteWav(const std::string& path, const hostkit::Signal& signal, int rate, int subtype);
Wav ReadWav(const std::string& path);

struct ToolResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Where the tool's standard error goes: a file, or a terminal (a pseudo-terminal read by the test).
enum class EErrorStream { File, Terminal };

// Runs the orvane-host executable with the given arguments and collects its output.
ToolResult RunTool(const std::vector<std::string>& args, EErrorStream err = EErrorStream::File);

}  // namespace orvane_test
