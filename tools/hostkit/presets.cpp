/*
 * Plays the host's part in CLAP preset discovery and gathers the results in one PresetIndex. For
 * each provider, an indexer object first takes in the file types and locations declared during
 * init. The locations are then walked, and a short-lived receiver object turns the metadata
 * callbacks for each file, or for the plug-in's built-in presets, into entries. Both objects hand
 * the provider a C struct whose data pointer leads back to them, and both write to the same index.
 */
#include "hostkit/presets.h"

#include <algorithm>
#include <filesystem>

namespace hostkit {

namespace {

namespace fs = std::filesystem;

std::string Text(const char* s) {
    return s ? s : "";
}

// Collects the presets of one get_metadata call. The callbacks have no captures and find their
// object through receiver_data, which holds this, so a Receiver must stay where it was built and
// not be copied or moved.
struct Receiver {
    clap_preset_discovery_metadata_receiver_t clap{};
    PresetIndex* index = nullptr;
    uint32_t kind = 0;
    std::optional<std::string> location;

    static Receiver& Self(const clap_preset_discovery_metadata_receiver_t* r) {
        return *static_cast<Receiver*>(r->receiver_data);
    }
    // The preset begun last, which the detail callbacks fill in. It is null while the index holds
    // no preset, and those callbacks then do nothing. The pointer is good only until the next
    // preset is added, so it is fetched anew each time.
    PresetEntry* Current() { return index->presets.empty() ? nullptr : &index->presets.back(); }

    Receiver(PresetIndex& i, uint32_t k, std::optional<std::string> where)
        : index(&i), kind(k), location(std::move(where)) {
        clap.receiver_data = this;
        clap.on_error = [](const clap_preset_discovery_metadata_receiver_t* r, int32_t, const char* message) {
            Self(r).index->errors.push_back(Text(message));
        };
        clap.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key) {
            Receiver& s = Self(r);
            PresetEntry e;
            e.name = Text(name);
            // A null key leaves load_key unset, which stays distinct from an empty key.
            if (key) e.load_key = key;
            e.kind = s.kind;
            e.location = s.location;
            s.index->presets.push_back(std::move(e));
            return true;
        };
        clap.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t* r,
                                const clap_universal_plugin_id_t* id) {
            if (PresetEntry* e = Self(r).Current(); e && id)
                e->plugin_ids.push_back(Text(id->abi) + ":" + Text(id->id));
        };
        clap.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        clap.set_flags = [](const clap_preset_discovery_metadata_receiver_t* r, uint32_t flags) {
            if (PresetEntry* e = Self(r).Current()) e->flags = flags;
        };
        clap.add_creator = [](const clap_preset_discovery_metadata_receiver_t* r, const char* creator) {
            if (PresetEntry* e = Self(r).Current()) e->creators.push_back(Text(creator));
        };
        clap.set_description = [](const clap_preset_discovery_metadata_receiver_t* r, const char* description) {
            if (PresetEntry* e = Self(r).Current()) e->description = Text(description);
        };
        clap.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp, clap_timestamp) {};
        clap.add_feature = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
        clap.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};
    }
};

// The host side given to a provider. indexer_data holds this, so the object must stay in place and
// outlive the provider created with it.
struct Indexer {
    clap_preset_discovery_indexer_t clap{};
    PresetIndex* index;

    explicit Indexer(PresetIndex& i) : index(&i) {
        clap.clap_version = CLAP_VERSION;
        clap.name = "orvane-host";
        clap.vendor = "Orvane";
        clap.url = "";
        clap.version = "1.0.0";
        clap.indexer_data = this;
        clap.declare_filetype = [](const clap_preset_discovery_indexer_t* x,
                                   const clap_preset_discovery_filetype_t* type) {
            if (!type || !type->name || !type->file_extension) return false;
            static_cast<Indexer*>(x->indexer_data)->index->extensions.push_back(type->file_extension);
            return true;
        };
        clap.declare_location = [](const clap_preset_discovery_indexer_t* x,
                                   const clap_preset_discovery_location_t* where) {
            if (!where || !where->name) return false;
            const bool plugin = where->kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN;
            // Refuses a location whose path does not fit its kind. PLUGIN with a path compares
            // true with true and is refused, as is FILE without one, false with false; PLUGIN
            // without a path and FILE with one pass.
            if (plugin == (where->location != nullptr)) return false;
            PresetLocation l{where->flags, where->name, where->kind, std::nullopt};
            if (where->location) l.location = where->location;
            static_cast<Indexer*>(x->indexer_data)->index->locations.push_back(std::move(l));
            return true;
        };
        clap.declare_soundpack = [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*) {
            return true;
        };
        clap.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; };
    }
};

// Asks for the metadata of one location, where no location means the plug-in's own presets and is
// passed on as null. A refusal becomes a line in errors and the crawl goes on; presets begun
// before the refusal stay in the index.
void Ask(const clap_preset_discovery_provider_t* provider, PresetIndex& index, uint32_t kind,
         const std::optional<std::string>& location) {
    Receiver receiver(index, kind, location);
    if (!provider->get_metadata(provider, kind, location ? location->c_str() : nullptr, &receiver.clap))
        index.errors.push_back("no metadata for " + location.value_or("the plug-in's presets"));
}

}  // namespace

PresetIndex IndexPresets(const Library& library) {
    PresetIndex index;
    const auto* factory = static_cast<const clap_preset_discovery_factory_t*>(
        library.Entry()->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    if (!factory) return index;
    for (uint32_t i = 0; i < factory->count(factory); ++i) {
        const clap_preset_discovery_provider_descriptor_t* d = factory->get_descriptor(factory, i);
        if (!d || !d->id) continue;
        index.providers.push_back(d->id);
        Indexer indexer(index);
        const clap_preset_discovery_provider_t* provider = factory->create(factory, &indexer.clap, d->id);
        if (!provider) continue;
        // Earlier providers have already been asked about the locations before this index, so this
        // one starts at its own.
        const size_t firstLocation = index.locations.size();
        if (provider->init(provider)) {
            for (size_t l = firstLocation; l < index.locations.size(); ++l) {
                // A copy, so that it stays valid should the provider declare more locations, and
                // so grow the vector, while it is being asked.
                const PresetLocation where = index.locations[l];
                std::error_code error;
                if (where.kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && where.location &&
                    fs::is_directory(*where.location, error)) {
                    std::vector<std::string> files;
                    // Looks at this folder only, not at those below it. A read error ends the
                    // loop, and the files found up to then are still used.
                    for (fs::directory_iterator it(*where.location, error), end; !error && it != end;
                         it.increment(error)) {
                        const std::string ext = it->path().extension().string();
                        // extension() keeps the dot while declared extensions come without it, so
                        // "a.txt" gives ".txt" and is looked up as "txt". The size test drops
                        // names with no extension or just a trailing dot. Case matters in the
                        // match.
                        if (ext.size() > 1 && std::find(index.extensions.begin(), index.extensions.end(),
                                                        ext.substr(1)) != index.extensions.end())
                            files.push_back(it->path().string());
                    }
                    // Directory order is unspecified; sorting makes the order of the presets
                    // repeatable.
                    std::sort(files.begin(), files.end());
                    for (const std::string& file : files) Ask(provider, index, where.kind, file);
                } else if (where.kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
                    Ask(provider, index, where.kind, std::nullopt);
                }
            }
        }
        // Reached after a failed init too, since the provider was created either way. The indexer
        // is still alive at this point.
        provider->destroy(provider);
    }
    return index;
}

}  // namespace hostkit
