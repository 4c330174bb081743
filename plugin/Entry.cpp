// The library's exported entry and factory. Everything here runs on the host's main thread, except
// that instance creation is serialised by its own lock.
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "framework/clap/entry.h"
#include "framework/clap/factory.h"
#include "plugin/Orvane.h"
#include "plugin/PresetDiscovery.h"

#if defined(_WIN32)
#define ORVANE_EXPORT __declspec(dllexport)
#else
// Keeps the symbol visible even when the library is built with hidden visibility.
#define ORVANE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// The null at the end stops a host that walks the list.
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR,
                                 CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr};

// Exists from EntryInit to EntryDeinit; while it is null, FactoryCreate makes no instance.
std::unique_ptr<clap_plugin_descriptor_t> gDescriptor;

// A function-local static is built on first use, and C++ makes that safe when two threads arrive
// together.
std::mutex& CreationLock() {
    static std::mutex lock;
    return lock;
}

bool EntryInit(const char*) noexcept {
    // The nothrow form gives null when memory runs out, which becomes a false return; an exception
    // leaving this noexcept function would end the host's process.
    gDescriptor.reset(new (std::nothrow) clap_plugin_descriptor_t{
        CLAP_VERSION, "org.Halvendt.Orvane", "Orvane", "Halvendt", "", "", "", ORVANE_VERSION,
        "Orvane CLEAN and GLUE stereo bus compressor", kFeatures});
    return gDescriptor != nullptr;
}

void EntryDeinit() noexcept {
    gDescriptor.reset();
}

uint32_t FactoryPluginCount(const clap_plugin_factory_t*) noexcept {
    return 1;
}

const clap_plugin_descriptor_t* FactoryDescriptor(const clap_plugin_factory_t*, uint32_t index) noexcept {
    return index == 0 ? gDescriptor.get() : nullptr;
}

const clap_plugin_t* FactoryCreate(const clap_plugin_factory_t*, const clap_host_t* host,
                                   const char* pluginId) noexcept {
    // The null tests come first because strcmp needs two real strings.
    if (!gDescriptor || !host || !pluginId || std::strcmp(pluginId, gDescriptor->id) != 0) return nullptr;
    try {
        // Held until the return value is ready, so two instances are never under construction at
        // once.
        std::lock_guard<std::mutex> guard(CreationLock());
        // The constructor allocates too (parameters, buffers): any failure there means no instance.
        return (new Orvane(gDescriptor.get(), host))->clapPlugin();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

extern "C" {

// A const object at namespace scope is private to its source file in C++; this extern declaration
// gives the definition below external linkage, so it can be exported.
ORVANE_EXPORT extern const clap_plugin_factory_t clap_factory;
const clap_plugin_factory_t clap_factory = {FactoryPluginCount, FactoryDescriptor, FactoryCreate};

const void* EntryGetFactory(const char* factoryId) noexcept {
    if (!factoryId) return nullptr;
    if (std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0) return &clap_factory;
    // The current and the compatibility id lead to the same table, so a host that knows just one
    // of them still finds the presets.
    if (std::strcmp(factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
        std::strcmp(factoryId, CLAP_PRESET_DISCOVERY_FACTORY_ID_COMPAT) == 0)
        return &kPresetDiscoveryFactory;
    return nullptr;
}

ORVANE_EXPORT extern const clap_plugin_entry_t clap_entry;
const clap_plugin_entry_t clap_entry = {CLAP_VERSION, EntryInit, EntryDeinit, EntryGetFactory};
}
