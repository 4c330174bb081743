// The library as a scanner meets it: loading, the entry, the factory and the descriptor.
#include <cstring>
#include <filesystem>
#include <set>

#include "conformance.h"
#include "hostkit/dynamic_library.h"

namespace {

using orvane_test::EHostKind;

// Loaded by hand (every symbol resolved now, none global), as a host does before it trusts anything
// in the library.
class RawLibrary {
public:
    // The path is made absolute because FullScanCompletes also hands it to the entry's init.
    RawLibrary() : path(hostkit::Utf8Text(std::filesystem::absolute(hostkit::Utf8Path(ORVANE_CLAP_PATH)))) {
        std::string why;
        handle = hostkit::OpenLibrary(path, why);
        // A constructor cannot use a fatal assertion, so the failure is recorded here and the
        // tests stop at their own null check of Entry().
        if (!handle) ADD_FAILURE() << "loading " << path << " failed: " << why;
    }
    ~RawLibrary() { hostkit::CloseLibrary(handle); }
    // The symbol is a struct, not a function, and lives inside the library, so the pointer is
    // valid only while this object exists.
    const clap_plugin_entry_t* Entry() const {
        return static_cast<const clap_plugin_entry_t*>(hostkit::LibrarySymbol(handle, "clap_entry"));
    }
    const std::string& Path() const { return path; }

private:
    std::string path;
    void* handle = nullptr;
};

TEST(ConformanceLibrary, LoadsWithEverySymbolResolvedAndAnEntryOfThisVersion) {
    RawLibrary lib;
    const clap_plugin_entry_t* entry = lib.Entry();
    ASSERT_NE(entry, nullptr);
    // Only the major number is compared, so a library built against another minor version still
    // passes.
    EXPECT_EQ(entry->clap_version.major, CLAP_VERSION_MAJOR);
    EXPECT_NE(entry->init, nullptr);
    EXPECT_NE(entry->deinit, nullptr);
    EXPECT_NE(entry->get_factory, nullptr);
}

// init, factory, every descriptor, create, init, destroy, deinit: the whole of a scan.
TEST(ConformanceLibrary, FullScanCompletes) {
    for (EHostKind kind : orvane_test::kHostKinds) {
        SCOPED_TRACE(orvane_test::HostName(kind));
        // Loaded again for each host kind, so that each scan starts from its own load and its own
        // init.
        RawLibrary lib;
        const clap_plugin_entry_t* entry = lib.Entry();
        ASSERT_NE(entry, nullptr);
        // The entry must be initialised before a factory is asked of it; stopping here keeps the
        // rest of the scan off an entry that refused.
        ASSERT_TRUE(entry->init(lib.Path().c_str()));
        const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE(factory, nullptr);
        const uint32_t count = factory->get_plugin_count(factory);
        ASSERT_GE(count, 1u);
        // Declared outside the loop because each plug-in keeps using its host until it is
        // destroyed.
        hostkit::TestHost host(orvane_test::HostConfig(kind));
        for (uint32_t i = 0; i < count; ++i) {
            const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, i);
            ASSERT_NE(d, nullptr) << i;
            const clap_plugin_t* plugin = factory->create_plugin(factory, host.Clap(), d->id);
            ASSERT_NE(plugin, nullptr) << d->id;
            // Not fatal on purpose: a plug-in whose init returns false must still be destroyed by
            // the host, and the next line does so.
            EXPECT_TRUE(plugin->init(plugin));
            plugin->destroy(plugin);
        }
        // Valid indices end at count - 1, so count is the first one that must be refused.
        EXPECT_EQ(factory->get_plugin_descriptor(factory, count), nullptr);
        // Must come after the last use of the factory and before lib goes out of scope, which
        // closes the library.
        entry->deinit();
    }
}

TEST(ConformanceLibrary, UnknownFactoryIdsGiveNull) {
    auto library = orvane_test::SharedLibrary();
    const clap_plugin_entry_t* entry = library->Entry();
    // Near misses of the real id, each with one thing wrong: a character more, a character fewer
    // or another case. They catch a comparison by prefix or one that ignores case. The last three
    // name other kinds of factory.
    for (const char* id :
         {"", "clap.plugin-factory ", "clap.plugin-factory.", "clap.plugin-factory/2", "clap.plugin-factoryx",
          "clap.plugin-factor", "CLAP.PLUGIN-FACTORY", "clap.preset-discovery-factory/3",
          "clap.plugin-invalidation-factory/1", "clap.plugin-state-converter-factory/1"})
        EXPECT_EQ(entry->get_factory(id), nullptr) << '"' << id << '"';
    // The control: without it, a library that refuses every id would pass the loop above.
    EXPECT_NE(entry->get_factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
}

TEST(ConformanceLibrary, PluginIdsOtherThanTheExactOneGiveNull) {
    auto library = orvane_test::SharedLibrary();
    const clap_plugin_factory_t* factory = library->Factory();
    hostkit::TestHost host;
    const std::string id = orvane_test::kPluginId;
    // The id with its last character cut off catches a comparison that stops at the end of the
    // shorter text, and the doubled id one that stops at the end of the expected text.
    for (const std::string& other : {id + " ", id + "\t", id + "x", id + ".", id + "/2", id + id, " " + id,
                                     id.substr(0, id.size() - 1), std::string()})
        EXPECT_EQ(factory->create_plugin(factory, host.Clap(), other.c_str()), nullptr) << '"' << other << '"';
    // Shows that the same factory and host do create a plug-in for the exact id, so the nulls
    // above come from the ids.
    const clap_plugin_t* plugin = factory->create_plugin(factory, host.Clap(), id.c_str());
    ASSERT_NE(plugin, nullptr);
    plugin->destroy(plugin);
}

// The null checks are needed because EXPECT_STREQ takes two null pointers as equal. A failed one
// leaves only this function, so the caller goes on to the next field.
void ExpectSameText(const char* a, const char* b, const char* field) {
    ASSERT_NE(a, nullptr) << field;
    ASSERT_NE(b, nullptr) << field;
    EXPECT_STREQ(a, b) << field;
}

TEST(ConformanceLibrary, DescriptorOnTheInstanceEqualsTheFactoryDescriptor) {
    for (EHostKind kind : orvane_test::kHostKinds) {
        SCOPED_TRACE(orvane_test::HostName(kind));
        orvane_test::Plugin plugin(kind);
        const clap_plugin_descriptor_t* f = plugin.library->Descriptor(0);
        const clap_plugin_descriptor_t* d = plugin.Clap()->desc;
        ASSERT_NE(f, nullptr);
        ASSERT_NE(d, nullptr);
        // The struct is three 32-bit numbers without padding, so comparing bytes compares major,
        // minor and revision.
        EXPECT_EQ(std::memcmp(&d->clap_version, &f->clap_version, sizeof(clap_version_t)), 0);
        ExpectSameText(d->id, f->id, "id");
        ExpectSameText(d->name, f->name, "name");
        ExpectSameText(d->vendor, f->vendor, "vendor");
        ExpectSameText(d->url, f->url, "url");
        ExpectSameText(d->manual_url, f->manual_url, "manual_url");
        ExpectSameText(d->support_url, f->support_url, "support_url");
        ExpectSameText(d->version, f->version, "version");
        ExpectSameText(d->description, f->description, "description");
        ASSERT_NE(d->features, nullptr);
        ASSERT_NE(f->features, nullptr);
        size_t i = 0;
        for (; d->features[i] && f->features[i]; ++i) EXPECT_STREQ(d->features[i], f->features[i]) << i;
        // The loop stops at the first null in either list, so the two entries here are equal only
        // if both lists end at this index. With three features against four, index 3 holds null on
        // one side and a text on the other.
        EXPECT_EQ(d->features[i], f->features[i]) << "feature lists differ in length";
        EXPECT_STREQ(d->id, orvane_test::kPluginId);
        EXPECT_EQ(d->clap_version.major, CLAP_VERSION_MAJOR);
    }
}

TEST(ConformanceLibrary, FeaturesHoldAMainCategoryAndNoDuplicates) {
    auto library = orvane_test::SharedLibrary();
    const clap_plugin_descriptor_t* d = library->Descriptor(0);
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
        // count gives 0 or 1 on a set, so this adds one for each feature that is a main category.
        main += mainCategories.count(feature);
    }
    EXPECT_GE(main, 1u);
    EXPECT_EQ(seen.count("audio-effect"), 1u);
}

// Hosts create instances side by side and destroy them in any order.
TEST(ConformanceLibrary, ManyInstancesLiveSideBySide) {
    std::vector<std::unique_ptr<orvane_test::Plugin>> plugins;
    for (int i = 0; i < 8; ++i)
        plugins.push_back(std::make_unique<orvane_test::Plugin>(orvane_test::kHostKinds[i % 2]));
    // Removes instances 0, 2, 4 and 6, which all have the first host kind, and leaves those of the
    // second.
    for (size_t i = 0; i < plugins.size(); i += 2) plugins[i].reset();
    // The survivors are started only now, so anything they shared with a destroyed neighbour would
    // show here.
    for (auto& p : plugins)
        if (p) p->Start(2, 48000, 64);
    plugins.clear();
}

}  // namespace
