#pragma once
#include <optional>
#include <string>
#include <vector>

#include "hostkit/library.h"

namespace hostkit {

struct PresetLocation {
    uint32_t flags = 0;
    std::string name;
    uint32_t kind = 0;
    std::optional<std::string> location;  // none for the PLUGIN kind
};

// One preset as a provider described it, with where to load it from.
struct PresetEntry {
    std::string name;
    std::optional<std::string> load_key;
    uint32_t kind = 0;
    std::optional<std::string> location;  // the file for the FILE kind
    uint32_t flags = 0;
    std::vector<std::string> plugin_ids;  // "abi:id"
    std::vector<std::string> creators;
    std::string description;
};

struct PresetIndex {
    std::vector<std::string> providers;   // provider ids
    std::vector<std::string> extensions;  // declared file extensions, without the dot
    std::vector<PresetLocation> locations;
    std::vector<PresetEntry> presets;
    std::vector<std::string> errors;  // what providers reported through on_error, or refused
};

// Indexes a library's presets as a host does: every provider of its preset-discovery factory is
// created and initialised; PLUGIN locations are asked once, FILE locations that are folders are
// crawled for files of the declared extensions and each file asked on its own. Empty without a factory.
PresetIndex IndexPresets(const Library& library);

}  // namespace hostkit
