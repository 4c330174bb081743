#pragma once
#include <ostream>

#include "cli.h"

namespace orvane_host {

// Renders the plug-in's editor offscreen as a PNG after a few seconds of audio through it.
void RunSnapshot(const SnapshotArgs& args, std::ostream& out);

}  // namespace orvane_host
