#pragma once
#include <string>
#include <vector>

#include "cli.h"
#include "hostkit/instance.h"

namespace orvane_host {

// One --set turned into what the host sends: the parameter id and its value as the host sees it
// (normalised for continuous parameters, own units for stepped ones), with the plug-in's text for it.
struct ResolvedSetting {
    clap_id id;
    std::string name;
    double hostValue;
    std::string text;
};

// Throws hostkit::Error for an unknown name (listing the valid ones), a value that cannot be read,
// and a number outside the parameter's range.
std::vector<ResolvedSetting> ResolveSettings(const hostkit::Instance& instance, const std::vector<Setting>& settings);

}  // namespace orvane_host
