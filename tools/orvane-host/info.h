#pragma once
#include <iosfwd>

#include "cli.h"

namespace orvane_host {

// Prints everything a host can learn about the plug-ins in a library without rendering audio.
void RunInfo(const InfoArgs& args, std::ostream& out);

}  // namespace orvane_host
