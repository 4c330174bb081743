// A host's full scan of the library: dlopen, init, the factory, every descriptor, create, init and
// destroy of each plug-in, deinit, dlclose. Hosts scan many libraries at start-up, so the whole of it
// should stay well under 100 ms.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "hostkit/host.h"

namespace {

void Scan(benchmark::State& state) {
    const std::string path = std::filesystem::absolute(ORVANE_CLAP_PATH).string();
    hostkit::TestHost host(hostkit::HostConfig::Bare());
    for (auto _ : state) {
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            state.SkipWithError("dlopen failed");
            break;
        }
        const auto* entry = static_cast<const clap_plugin_entry_t*>(::dlsym(handle, "clap_entry"));
        if (!entry || !entry->init(path.c_str())) {
            state.SkipWithError("no usable clap_entry");
            ::dlclose(handle);
            break;
        }
        const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        const uint32_t count = factory ? factory->get_plugin_count(factory) : 0;
        for (uint32_t i = 0; i < count; ++i) {
            const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, i);
            const clap_plugin_t* plugin = d ? factory->create_plugin(factory, host.Clap(), d->id) : nullptr;
            if (!plugin) continue;
            benchmark::DoNotOptimize(plugin->init(plugin));
            plugin->destroy(plugin);
        }
        entry->deinit();
        ::dlclose(handle);
    }
}
BENCHMARK(Scan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
