/*
 * Defines the C tables for an exchange between a host's indexer and a preset provider. The host
 * lists providers through the factory and calls create with its indexer; during init the provider
 * declares its file types, locations and soundpacks to that indexer. The host then calls
 * get_metadata with a receiver, and the provider answers by calling the receiver's functions, one
 * begin_preset per preset followed by its details. The two sides are compiled apart, so the
 * assertions at the end pin the layouts.
 */
#pragma once
// The preset-discovery factory: providers that tell an indexing host where a plug-in's presets are and
// what each one is, without an instance of the plug-in.
#include "framework/clap/abi.h"

extern "C" {

static const char CLAP_PRESET_DISCOVERY_FACTORY_ID[] = "clap.preset-discovery-factory/2";
// A second id for the same factory, so a lookup by id has two strings to match.
static const char CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT[] = "clap.preset-discovery-factory/draft-2";

typedef uint64_t clap_timestamp;
// Zero is reserved as "not known", so set_timestamps and release_timestamp can still be filled in
// when a date is missing.
static const clap_timestamp CLAP_TIMESTAMP_UNKNOWN = 0;

// The fixed uint32_t base gives the enum a known size, and its values convert to the plain
// uint32_t that carries a kind elsewhere, such as location_kind in get_metadata.
enum clap_preset_discovery_location_kind : uint32_t {
    CLAP_PRESET_DISCOVERY_LOCATION_FILE = 0,
    CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN = 1,
};

// Each flag is its own bit, so they combine: factory content that is also a favorite is 1 | 8 = 9.
// That sum is no enumerator, which is why the structs and set_flags carry flags as uint32_t.
enum clap_preset_discovery_flags : uint32_t {
    CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT = 1 << 0,
    CLAP_PRESET_DISCOVERY_IS_USER_CONTENT = 1 << 1,
    CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT = 1 << 2,
    CLAP_PRESET_DISCOVERY_IS_FAVORITE = 1 << 3,
};

// The abi string tells which plug-in format the id belongs to, so the same id text under two
// formats stays distinct.
typedef struct clap_universal_plugin_id {
    const char* abi;
    const char* id;
} clap_universal_plugin_id_t;

// The receiver works on a current preset: begin_preset starts one, and the calls after it describe
// that preset until the next begin_preset. Order therefore matters, since a feature added after
// the second begin_preset belongs to the second preset.
typedef struct clap_preset_discovery_metadata_receiver {
    void* receiver_data;
    void (*on_error)(const struct clap_preset_discovery_metadata_receiver* receiver, int32_t os_error,
                     const char* error_message);
    // A false return tells the provider to stop, so it must make no further calls for more
    // presets. The load key tells apart several presets that share one location.
    bool (*begin_preset)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* name,
                         const char* load_key);
    void (*add_plugin_id)(const struct clap_preset_discovery_metadata_receiver* receiver,
                          const clap_universal_plugin_id_t* plugin_id);
    void (*set_soundpack_id)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* soundpack_id);
    // Flags given here take the place of the location's flags; without this call the preset
    // inherits those.
    void (*set_flags)(const struct clap_preset_discovery_metadata_receiver* receiver, uint32_t flags);
    void (*add_creator)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* creator);
    void (*set_description)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* description);
    // Either time may be CLAP_TIMESTAMP_UNKNOWN.
    void (*set_timestamps)(const struct clap_preset_discovery_metadata_receiver* receiver, clap_timestamp creation_time,
                           clap_timestamp modification_time);
    void (*add_feature)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* feature);
    void (*add_extra_info)(const struct clap_preset_discovery_metadata_receiver* receiver, const char* key,
                           const char* value);
} clap_preset_discovery_metadata_receiver_t;

typedef struct clap_preset_discovery_filetype {
    const char* name;
    const char* description;     // may be null
    const char* file_extension;  // without the dot
} clap_preset_discovery_filetype_t;

typedef struct clap_preset_discovery_location {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;  // null for the PLUGIN kind
} clap_preset_discovery_location_t;

// A preset joins a soundpack by id: the provider declares the pack to the indexer, and
// set_soundpack_id on the receiver later refers to it by the same string.
typedef struct clap_preset_discovery_soundpack {
    uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepage_url;
    const char* vendor;
    const char* image_path;
    clap_timestamp release_timestamp;
} clap_preset_discovery_soundpack_t;

typedef struct clap_preset_discovery_provider_descriptor {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
} clap_preset_discovery_provider_descriptor_t;

// What the factory's create returns. init must come before get_metadata and is the place for the
// indexer's declare functions; destroy ends the provider, and provider_data holds its state
// between calls.
typedef struct clap_preset_discovery_provider {
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    bool (*init)(const struct clap_preset_discovery_provider* provider);
    void (*destroy)(const struct clap_preset_discovery_provider* provider);
    // The results go to metadata_receiver, and the bool only reports success. For the PLUGIN kind,
    // location is null here too.
    bool (*get_metadata)(const struct clap_preset_discovery_provider* provider, uint32_t location_kind,
                         const char* location, const clap_preset_discovery_metadata_receiver_t* metadata_receiver);
    const void* (*get_extension)(const struct clap_preset_discovery_provider* provider, const char* extension_id);
} clap_preset_discovery_provider_t;

// Implemented by the host and given to the provider at creation. The declare functions return a
// bool, so the provider can tell when a declaration was refused.
typedef struct clap_preset_discovery_indexer {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool (*declare_filetype)(const struct clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_filetype_t* filetype);
    bool (*declare_location)(const struct clap_preset_discovery_indexer* indexer,
                             const clap_preset_discovery_location_t* location);
    bool (*declare_soundpack)(const struct clap_preset_discovery_indexer* indexer,
                              const clap_preset_discovery_soundpack_t* soundpack);
    const void* (*get_extension)(const struct clap_preset_discovery_indexer* indexer, const char* extension_id);
} clap_preset_discovery_indexer_t;

// The host can list what is on offer from descriptors alone, before a provider exists; create then
// takes the id of the chosen descriptor.
typedef struct clap_preset_discovery_factory {
    uint32_t (*count)(const struct clap_preset_discovery_factory* factory);
    const clap_preset_discovery_provider_descriptor_t* (*get_descriptor)(
        const struct clap_preset_discovery_factory* factory, uint32_t index);
    const clap_preset_discovery_provider_t* (*create)(const struct clap_preset_discovery_factory* factory,
                                                      const clap_preset_discovery_indexer_t* indexer,
                                                      const char* provider_id);
} clap_preset_discovery_factory_t;
}

// These numbers cross the boundary as plain integers, so a reordered enumerator would still
// compile elsewhere but be read as a different kind.
static_assert(CLAP_PRESET_DISCOVERY_LOCATION_FILE == 0 && CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN == 1);
static_assert(CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT == 1 && CLAP_PRESET_DISCOVERY_IS_USER_CONTENT == 2 &&
              CLAP_PRESET_DISCOVERY_IS_DEMO_CONTENT == 4 && CLAP_PRESET_DISCOVERY_IS_FAVORITE == 8);
CLAP_ASSERT_LAYOUT(clap_universal_plugin_id_t, 16, 8);
CLAP_ASSERT_FIELD(clap_universal_plugin_id_t, id, 8);
// One data pointer and ten function pointers of 8 bytes each make 88.
CLAP_ASSERT_LAYOUT(clap_preset_discovery_metadata_receiver_t, 88, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, on_error, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, begin_preset, 16);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, add_plugin_id, 24);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, set_soundpack_id, 32);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, set_flags, 40);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, add_creator, 48);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, set_description, 56);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, set_timestamps, 64);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, add_feature, 72);
CLAP_ASSERT_FIELD(clap_preset_discovery_metadata_receiver_t, add_extra_info, 80);
CLAP_ASSERT_LAYOUT(clap_preset_discovery_filetype_t, 24, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_filetype_t, file_extension, 16);
CLAP_ASSERT_LAYOUT(clap_preset_discovery_location_t, 32, 8);
// flags fills 4 bytes and 4 bytes of padding follow, so name starts at 8. The same happens after
// kind, which puts location at 24.
CLAP_ASSERT_FIELD(clap_preset_discovery_location_t, name, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_location_t, kind, 16);
CLAP_ASSERT_FIELD(clap_preset_discovery_location_t, location, 24);
CLAP_ASSERT_LAYOUT(clap_preset_discovery_soundpack_t, 64, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_soundpack_t, id, 8);
// flags and its padding take 8 bytes and the five pointers from id to vendor take 40, which puts
// this field at 48.
CLAP_ASSERT_FIELD(clap_preset_discovery_soundpack_t, image_path, 48);
CLAP_ASSERT_FIELD(clap_preset_discovery_soundpack_t, release_timestamp, 56);
CLAP_ASSERT_LAYOUT(clap_preset_discovery_provider_descriptor_t, 40, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_descriptor_t, id, 16);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_descriptor_t, name, 24);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_descriptor_t, vendor, 32);
CLAP_ASSERT_LAYOUT(clap_preset_discovery_provider_t, 48, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_t, provider_data, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_t, init, 16);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_t, destroy, 24);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_t, get_metadata, 32);
CLAP_ASSERT_FIELD(clap_preset_discovery_provider_t, get_extension, 40);
CLAP_ASSERT_LAYOUT(clap_preset_discovery_indexer_t, 88, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, name, 16);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, vendor, 24);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, url, 32);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, version, 40);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, indexer_data, 48);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, declare_filetype, 56);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, declare_location, 64);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, declare_soundpack, 72);
CLAP_ASSERT_FIELD(clap_preset_discovery_indexer_t, get_extension, 80);
CLAP_ASSERT_LAYOUT(clap_preset_discovery_factory_t, 24, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_factory_t, get_descriptor, 8);
CLAP_ASSERT_FIELD(clap_preset_discovery_factory_t, create, 16);
