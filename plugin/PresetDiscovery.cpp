/*
 * Lets a host browse presets without creating a plug-in instance. The factory hands out a
 * provider, whose Init declares the file type and the places presets come from; the host then
 * passes each place to GetMetadata, which reports the presets there through the receiver's
 * callbacks. Factory presets are described from the built-in table, while user files are read and
 * parsed first, so that only loadable ones are listed. The load keys and paths reported are what
 * Orvane::LoadPresetFromLocation accepts.
 */
#include "plugin/PresetDiscovery.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "framework/plug/HostCallGuard.h"
#include "plugin/FactoryPresets.h"
#include "plugin/PresetFiles.h"
#include "plugin/PresetText.h"

namespace {

namespace fs = std::filesystem;
using iplug::GuardHostCall;

constexpr const char* kPluginId = "org.Halvendt.Orvane";
constexpr clap_preset_discovery_provider_descriptor_t kDescriptor = {CLAP_VERSION, "org.Halvendt.Orvane.presets",
                                                                     "Orvane presets", "Halvendt"};

// Created by Create and freed by Destroy. The host holds only a pointer to clap, whose
// provider_data leads back to the whole struct.
struct Provider {
    clap_preset_discovery_provider_t clap;
    const clap_preset_discovery_indexer_t* indexer;
    std::string folder;  // the user preset folder, as declared
};

Provider* Self(const clap_preset_discovery_provider_t* provider) {
    return static_cast<Provider*>(provider->provider_data);
}

// Call this only after begin_preset has returned true, as the metadata belongs to the preset just
// begun. These callbacks are optional, hence the checks.
void AddCommonMetadata(const clap_preset_discovery_metadata_receiver_t* receiver, uint32_t flags) {
    const clap_universal_plugin_id_t id = {"clap", kPluginId};
    if (receiver->add_plugin_id) receiver->add_plugin_id(receiver, &id);
    if (receiver->set_flags) receiver->set_flags(receiver, flags);
}

bool DescribeFile(const fs::path& path, const clap_preset_discovery_metadata_receiver_t* receiver) {
    std::string text, why;
    iplug::Config config;
    config.nParams = kNumParams;
    // A temporary parameter set, declared from the same rows as the plug-in's, gives ParsePreset
    // its rules without an instance.
    iplug::IPluginBase rules(config);
    DeclareParameters(rules);
    double values[kNumParams];
    if (!ReadPresetFile(path, text, why) || !ParsePreset(rules, text, values, why)) {
        // The joined message is a temporary that lives until on_error returns.
        if (receiver->on_error) receiver->on_error(receiver, 0, (path.string() + ": " + why).c_str());
        return false;
    }
    const std::string name = path.stem().string();
    // The load key is null because a file holds one preset and its path is enough to load it. A
    // receiver that declines the preset is no failure, so the result is still true.
    if (!receiver->begin_preset(receiver, name.c_str(), nullptr)) return true;
    AddCommonMetadata(receiver, CLAP_PRESET_DISCOVERY_IS_USER_CONTENT);
    return true;
}

bool Init(const clap_preset_discovery_provider_t* provider) noexcept {
    return GuardHostCall(false, [&] {
        Provider* self = Self(provider);
        const clap_preset_discovery_indexer_t* indexer = self->indexer;
        // The + 1 skips the dot: the host is given "orvanepreset", not ".orvanepreset".
        const clap_preset_discovery_filetype_t type = {"Orvane preset", "Orvane settings as text",
                                                       kPresetExtension + 1};
        // Checked before anything is declared, so a host lacking either callback gets a failed
        // Init and no partial declarations.
        if (!indexer->declare_filetype || !indexer->declare_location) return false;
        indexer->declare_filetype(indexer, &type);
        const clap_preset_discovery_location_t factory = {CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Factory presets",
                                                          CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr};
        indexer->declare_location(indexer, &factory);
        // Kept in the provider so that the path pointer given to the host stays valid after Init
        // returns. With no home in the environment it is empty, and only the factory location is
        // declared.
        self->folder = UserPresetFolder().string();
        if (!self->folder.empty()) {
            const clap_preset_discovery_location_t user = {CLAP_PRESET_DISCOVERY_IS_USER_CONTENT, "User presets",
                                                           CLAP_PRESET_DISCOVERY_LOCATION_FILE, self->folder.c_str()};
            indexer->declare_location(indexer, &user);
        }
        return true;
    });
}

void Destroy(const clap_preset_discovery_provider_t* provider) noexcept {
    delete Self(provider);
}

bool GetMetadata(const clap_preset_discovery_provider_t*, uint32_t kind, const char* location,
                 const clap_preset_discovery_metadata_receiver_t* receiver) noexcept {
    // begin_preset is the one callback that cannot be missing; checking it here lets the loop
    // below and DescribeFile call it directly.
    if (!receiver || !receiver->begin_preset) return false;
    return GuardHostCall(false, [&] {
        if (kind == CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN) {
            for (const FactoryPreset& preset : FactoryPresets()) {
                // The name doubles as the load key, by which LoadFactoryPreset finds the preset
                // again. A false result means the receiver wants no more, so the loop ends, still
                // as a success.
                if (!receiver->begin_preset(receiver, preset.name, preset.name)) break;
                AddCommonMetadata(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
                if (receiver->add_creator) receiver->add_creator(receiver, "Halvendt");
                if (receiver->set_description) receiver->set_description(receiver, preset.description);
            }
            return true;
        }
        if (kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE || !location) return false;
        std::error_code error;
        const fs::path path(location);
        // A host may pass the declared folder or a single file. A path that does not exist is no
        // directory either, so it goes to DescribeFile, which reports that it cannot be opened.
        if (!fs::is_directory(path, error)) return DescribeFile(path, receiver);
        // Results are ignored on purpose here: one bad file is reported through on_error and the
        // rest are still described.
        for (const std::string& name : ListUserPresets(path)) DescribeFile(path / (name + kPresetExtension), receiver);
        return true;
    });
}

const void* GetExtension(const clap_preset_discovery_provider_t*, const char*) noexcept {
    return nullptr;
}

uint32_t Count(const clap_preset_discovery_factory_t*) noexcept {
    return 1;
}

const clap_preset_discovery_provider_descriptor_t* Descriptor(const clap_preset_discovery_factory_t*,
                                                              uint32_t index) noexcept {
    return index == 0 ? &kDescriptor : nullptr;
}

const clap_preset_discovery_provider_t* Create(const clap_preset_discovery_factory_t*,
                                               const clap_preset_discovery_indexer_t* indexer,
                                               const char* providerId) noexcept {
    if (!indexer || !providerId || std::strcmp(providerId, kDescriptor.id) != 0) return nullptr;
    // This function is noexcept, so a failed allocation has to come back as null rather than as an
    // exception.
    auto* self = new (std::nothrow) Provider{};
    if (!self) return nullptr;
    // The second field is provider_data, which Self relies on in each later call.
    self->clap = {&kDescriptor, self, Init, Destroy, GetMetadata, GetExtension};
    self->indexer = indexer;
    return &self->clap;
}

}  // namespace

// Positional: count, descriptor, create.
const clap_preset_discovery_factory_t kPresetDiscoveryFactory = {Count, Descriptor, Create};
