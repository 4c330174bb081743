// The library's exported entry and factory. Everything here runs on the host's main thread, except
// that instance creation is serialised by its own lock.
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "framework/clap/entry.h"
#include "framework/clap/factory.h"
#include "plugin/Orvane.h"

#if defined(_WIN32)
#define ORVANE_EXPORT __declspec(dllexport)
#else
#define ORVANE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_COMPRESSOR,
                                 CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr};

std::string gPluginPath;
std::unique_ptr<clap_plugin_descriptor_t> gDescriptor;

std::mutex& CreationLock() {
    static std::mutex lock;
    return lock;
}

bool EntryInit(const char* pluginPath) {
    gPluginPath = pluginPath ? pluginPath : "";
    gDescriptor = std::make_unique<clap_plugin_descriptor_t>(clap_plugin_descriptor_t{
        CLAP_VERSION, "org.Halvendt.Orvane", "Orvane", "Halvendt", "", "", "", "0.2.2",
        "Orvane CLEAN and GLUE stereo bus compressor", kFeatures});
    return true;
}

void EntryDeinit() {
    gPluginPath.clear();
    gDescriptor.reset();
}

uint32_t FactoryPluginCount(const clap_plugin_factory_t*) {
    return 1;
}

const clap_plugin_descriptor_t* FactoryDescriptor(const clap_plugin_factory_t*, uint32_t index) {
    return index == 0 ? gDescriptor.get() : nullptr;
}

const clap_plugin_t* FactoryCreate(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) {
    if (!gDescriptor || !host || !pluginId || std::string(pluginId) != gDescriptor->id) return nullptr;
    std::lock_guard<std::mutex> guard(CreationLock());
    Orvane* plugin = new (std::nothrow) Orvane(gDescriptor.get(), host);
    return plugin ? plugin->clapPlugin() : nullptr;
}

}  // namespace

extern "C" {

ORVANE_EXPORT extern const clap_plugin_factory_t clap_factory;
const clap_plugin_factory_t clap_factory = {FactoryPluginCount, FactoryDescriptor, FactoryCreate};

const void* EntryGetFactory(const char* factoryId) {
    return factoryId && std::string(factoryId) == CLAP_PLUGIN_FACTORY_ID ? &clap_factory : nullptr;
}

ORVANE_EXPORT extern const clap_plugin_entry_t clap_entry;
const clap_plugin_entry_t clap_entry = {CLAP_VERSION, EntryInit, EntryDeinit, EntryGetFactory};

}
