#pragma once
#include <iosfwd>

#include "cli.h"

namespace orvane_host {

// Renders args.input through the plug-in offline into args.output. Progress goes to `err`, the level
// summary to `out`. Throws hostkit::Error on any failure, leaving no output file behind.
// progressLine: draw a progress line on err for long files (only when err is a terminal).
void RunProcess(const ProcessArgs& args, std::ostream& out, std::ostream& err, bool progressLine);

}  // namespace orvane_host
