/*
 * Lists a library's presets and loads one by name, both from the index that hostkit builds out of
 * the library. Loading picks an entry, hands its kind, location and key to the plug-in's
 * preset-load extension, then flushes so that the resulting parameter changes arrive. Problems
 * found while indexing are only printed in a listing, while a failed load throws.
 */
#include "presets.h"

namespace orvane_host {

using hostkit::Error;

namespace {

const char* KindName(const hostkit::PresetEntry& e) {
    return e.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN ? "factory" : "user";
}

}  // namespace

void RunPresets(const InfoArgs& args, std::ostream& out) {
    hostkit::Library library(args.plugin);
    const hostkit::PresetIndex index = hostkit::IndexPresets(library);
    if (index.providers.empty()) throw Error("'" + args.plugin + "' describes no presets");
    for (const hostkit::PresetLocation& l : index.locations)
        out << "location: " << l.name << (l.location ? " (" + *l.location + ")" : std::string()) << "\n";
    for (const hostkit::PresetEntry& e : index.presets) {
        out << KindName(e) << ": " << e.name;
        if (!e.description.empty()) out << " - " << e.description;
        out << "\n";
    }
    for (const std::string& error : index.errors) out << "not loadable: " << error << "\n";
}

void LoadPreset(const hostkit::Library& library, hostkit::Instance& inst, const std::string& name, std::ostream& err) {
    const hostkit::PresetIndex index = hostkit::IndexPresets(library);
    const hostkit::PresetEntry* found = nullptr;
    // Names need not be unique; the first entry in index order wins.
    for (const hostkit::PresetEntry& e : index.presets)
        if (e.name == name && !found) found = &e;
    if (!found) throw Error("the plug-in has no preset called '" + name + "' (orvane-host presets lists them)");
    const auto* load = inst.Ext<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    if (!load) throw Error("the plug-in offers no preset loading (clap.preset-load/2)");
    // The host's log may already hold errors, so only one added after this count is quoted as the
    // reason.
    const size_t errorsBefore = inst.Host().Calls("preset_load.on_error").size();
    // Location and load key are optional and go to the plug-in as null when absent.
    if (!load->from_location(inst.Clap(), found->kind, found->location ? found->location->c_str() : nullptr,
                             found->load_key ? found->load_key->c_str() : nullptr)) {
        const auto errors = inst.Host().Calls("preset_load.on_error");
        const std::string why = errors.size() > errorsBefore ? errors.back().text : "no reason given";
        throw Error("the plug-in could not load the preset '" + name + "': " + why);
    }
    // Deliver the preset's parameter changes now, before activation.
    hostkit::InputEvents none;
    inst.Flush(none);
    err << "preset = " << name << "\n";
}

}  // namespace orvane_host
