#pragma once
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane_host {

// A command line that makes no sense; main prints it with the usage and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Setting {
    std::string name;
    std::string value;
};

struct InfoArgs {
    std::string plugin;
};

struct ProcessArgs {
    std::string plugin;
    std::string input;
    std::string output;
    std::vector<Setting> settings;  // in command-line order; a later one for the same name wins
    uint32_t block = 512;
    std::optional<std::string> stateIn;
    std::optional<std::string> stateOut;
    std::optional<std::string> preset;  // a preset's name, loaded after the state and before the settings
};

struct SnapshotArgs {
    std::string plugin;
    std::string output;
    double scale = 1.0;
    std::vector<Setting> settings;
    std::optional<std::string> audio;  // played before the picture; a generated drum bus without it
};

struct Command {
    enum class EKind { Help, Info, Presets, Process, Snapshot } kind = EKind::Help;
    InfoArgs info;  // also the presets command's
    ProcessArgs process;
    SnapshotArgs snapshot;
};

Command ParseCommandLine(const std::vector<std::string>& args);
const char* Usage();

}  // namespace orvane_host
