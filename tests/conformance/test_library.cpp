// The library as a scanner meets it: loading, the entry, the factory and the descriptor.
#include <cstring>
#include <filesystem>
#include <set>

#include "conformance.h"
#include "hostkit/dynamic_library.h"

namespace {

using conf::HostKind;

// Loaded by hand (every symbol resolved now, none global), as a host does before it trusts anything
// in the library.
class RawLibrary {
public:
    RawLibrary() : path_(hostkit::utf8_text(std::filesystem::absolute(hostkit::utf8_path(ORVANE_CLAP_PATH)))) {
        std::string why;
        handle_ = hostkit::open_library(path_, why);
        if (!handle_) ADD_FAILURE() << "loading " << path_ << " failed: " << why;
    }
    ~RawLibrary() { hostkit::close_library(handle_); }
    const clap_plugin_entry_t* entry() const {
        return static_cast<const clap_plugin_entry_t*>(hostkit::library_symbol(handle_, "clap_entry"));
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    void* handle_ = nullptr;
};

TEST(ConformanceLibrary, LoadsWithEverySymbolResolvedAndAnEntryOfThisVersion) {
    RawLibrary lib;
    const clap_plugin_entry_t* entry = lib.entry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->clap_version.major, CLAP_VERSION_MAJOR);
    EXPECT_NE(entry->init, nullptr);
    EXPECT_NE(entry->deinit, nullptr);
    EXPECT_NE(entry->get_factory, nullptr);
}

// init, factory, every descriptor, create, init, destroy, deinit: the whole of a scan.
TEST(ConformanceLibrary, FullScanCompletes) {
    for (HostKind kind : conf::kHostKinds) {
        SCOPED_TRACE(conf::host_name(kind));
        RawLibrary lib;
        const clap_plugin_entry_t* entry = lib.entry();
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->init(lib.path().c_str()));
        const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE(factory, nullptr);
        const uint32_t count = factory->get_plugin_count(factory);
        ASSERT_GE(count, 1u);
        hostkit::TestHost host(conf::host_config(kind));
        for (uint32_t i = 0; i < count; ++i) {
            const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, i);
            ASSERT_NE(d, nullptr) << i;
            const clap_plugin_t* plugin = factory->create_plugin(factory, host.clap(), d->id);
            ASSERT_NE(plugin, nullptr) << d->id;
            EXPECT_TRUE(plugin->init(plugin));
            plugin->destroy(plugin);
        }
        EXPECT_EQ(factory->get_plugin_descriptor(factory, count), nullptr);
        entry->deinit();
    }
}

TEST(ConformanceLibrary, UnknownFactoryIdsGiveNull) {
    auto library = conf::shared_library();
    const clap_plugin_entry_t* entry = library->entry();
    for (const char* id :
         {"", "clap.plugin-factory ", "clap.plugin-factory.", "clap.plugin-factory/2", "clap.plugin-factoryx",
          "clap.plugin-factor", "CLAP.PLUGIN-FACTORY", "clap.preset-discovery-factory/3",
          "clap.plugin-invalidation-factory/1", "clap.plugin-state-converter-factory/1"})
        EXPECT_EQ(entry->get_factory(id), nullptr) << '"' << id << '"';
    EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
}

TEST(ConformanceLibrary, PluginIdsOtherThanTheExactOneGiveNull) {
    auto library = conf::shared_library();
    const clap_plugin_factory_t* factory = library->factory();
    hostkit::TestHost host;
    const std::string id = conf::kPluginId;
    for (const std::string& other : {id + " ", id + "\t", id + "x", id + ".", id + "/2", id + id, " " + id,
                                     id.substr(0, id.size() - 1), std::string()})
        EXPECT_EQ(factory->create_plugin(factory, host.clap(), other.c_str()), nullptr) << '"' << other << '"';
    const clap_plugin_t* plugin = factory->create_plugin(factory, host.clap(), id.c_str());
    ASSERT_NE(plugin, nullptr);
    plugin->destroy(plugin);
}

void expect_same_text(const char* a, const char* b, const char* field) {
    ASSERT_NE(a, nullptr) << field;
    ASSERT_NE(b, nullptr) << field;
    EXPECT_STREQ(a, b) << field;
}

TEST(ConformanceLibrary, DescriptorOnTheInstanceEqualsTheFactoryDescriptor) {
    for (HostKind kind : conf::kHostKinds) {
        SCOPED_TRACE(conf::host_name(kind));
        conf::Plugin plugin(kind);
        const clap_plugin_descriptor_t* f = plugin.library->descriptor(0);
        const clap_plugin_descriptor_t* d = plugin.clap()->desc;
        ASSERT_NE(f, nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(std::memcmp(&d->clap_version, &f->clap_version, sizeof(clap_version_t)), 0);
        expect_same_text(d->id, f->id, "id");
        expect_same_text(d->name, f->name, "name");
        expect_same_text(d->vendor, f->vendor, "vendor");
        expect_same_text(d->url, f->url, "url");
        expect_same_text(d->manual_url, f->manual_url, "manual_url");
        expect_same_text(d->support_url, f->support_url, "support_url");
        expect_same_text(d->version, f->version, "version");
        expect_same_text(d->description, f->description, "description");
        ASSERT_NE(d->features, nullptr);
        ASSERT_NE(f->features, nullptr);
        size_t i = 0;
        for (; d->features[i] && f->features[i]; ++i) EXPECT_STREQ(d->features[i], f->features[i]) << i;
        EXPECT_EQ(d->features[i], f->features[i]) << "feature lists differ in length";
        EXPECT_STREQ(d->id, conf::kPluginId);
        EXPECT_EQ(d->clap_version.major, CLAP_VERSION_MAJOR);
    }
}

TEST(ConformanceLibrary, FeaturesHoldAMainCategoryAndNoDuplicates) {
    auto library = conf::shared_library();
    const clap_plugin_descriptor_t* d = library->descriptor(0);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->features, nullptr);
    const std::set<std::string> mainCategories = {"instrument", "audio-effect", "note-effect", "note-detector",
                                                  "analyzer"};
    std::set<std::string> seen;
    size_t main = 0;
    for (size_t i = 0; d->features[i]; ++i) {
        const std::string feature = d->features[i];
        EXPECT_FALSE(feature.empty()) << i;
        EXPECT_TRUE(seen.insert(feature).second) << "duplicate feature " << feature;
        main += mainCategories.count(feature);
    }
    EXPECT_GE(main, 1u);
    EXPECT_EQ(seen.count("audio-effect"), 1u);
}

// Hosts create instances side by side and destroy them in any order.
TEST(ConformanceLibrary, ManyInstancesLiveSideBySide) {
    std::vector<std::unique_ptr<conf::Plugin>> plugins;
    for (int i = 0; i < 8; ++i) plugins.push_back(std::make_unique<conf::Plugin>(conf::kHostKinds[i % 2]));
    for (size_t i = 0; i < plugins.size(); i += 2) plugins[i].reset();
    for (auto& p : plugins)
        if (p) p->start(2, 48000, 64);
    plugins.clear();
}

}  // namespace
