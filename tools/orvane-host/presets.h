#pragma once
#include <ostream>
#include <string>

#include "cli.h"
#include "hostkit/hostkit.h"

namespace orvane_host {

// Lists the presets the plug-in's preset-discovery providers describe: factory ones, then user files.
void RunPresets(const InfoArgs& args, std::ostream& out);

// Loads the preset of this name (as the listing shows it) through the plug-in's preset-load
// extension; throws hostkit::Error naming what failed.
void LoadPreset(const hostkit::Library& library, hostkit::Instance& inst, const std::string& name, std::ostream& err);

}  // namespace orvane_host
