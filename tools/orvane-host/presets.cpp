#include "presets.h"

namespace orvane_host {

using hostkit::Error;

namespace {

const char* kind_name(const hostkit::PresetEntry& e) {
    return e.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN ? "factory" : "user";
}

}  // namespace

void run_presets(const InfoArgs& args, std::ostream& out) {
    hostkit::Library library(args.plugin);
    const hostkit::PresetIndex index = hostkit::index_presets(library);
    if (index.providers.empty()) throw Error("'" + args.plugin + "' describes no presets");
    for (const hostkit::PresetLocation& l : index.locations)
        out << "location: " << l.name << (l.location ? " (" + *l.location + ")" : std::string()) << "\n";
    for (const hostkit::PresetEntry& e : index.presets) {
        out << kind_name(e) << ": " << e.name;
        if (!e.description.empty()) out << " - " << e.description;
        out << "\n";
    }
    for (const std::string& error : index.errors) out << "not loadable: " << error << "\n";
}

void load_preset(const hostkit::Library& library, hostkit::Instance& inst, const std::string& name, std::ostream& err) {
    const hostkit::PresetIndex index = hostkit::index_presets(library);
    const hostkit::PresetEntry* found = nullptr;
    for (const hostkit::PresetEntry& e : index.presets)
        if (e.name == name && !found) found = &e;
    if (!found) throw Error("the plug-in has no preset called '" + name + "' (orvane-host presets lists them)");
    const auto* load = inst.ext<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    if (!load) throw Error("the plug-in offers no preset loading (clap.preset-load/2)");
    const size_t errorsBefore = inst.host().calls("preset_load.on_error").size();
    if (!load->from_location(inst.clap(), found->kind, found->location ? found->location->c_str() : nullptr,
                             found->load_key ? found->load_key->c_str() : nullptr)) {
        const auto errors = inst.host().calls("preset_load.on_error");
        const std::string why = errors.size() > errorsBefore ? errors.back().text : "no reason given";
        throw Error("the plug-in could not load the preset '" + name + "': " + why);
    }
    // Deliver the preset's parameter changes now, before activation.
    hostkit::InputEvents none;
    inst.flush(none);
    err << "preset = " << name << "\n";
}

}  // namespace orvane_host
