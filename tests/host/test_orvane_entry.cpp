// Orvane's library entry, factory and descriptor, as a host finds them.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "orvane_rig.h"

namespace {

using hostkit::Library;

TEST(OrvaneEntry, DescriptorHasExactlyTheseFields) {
    Library lib(ORVANE_CLAP_PATH);
    // The entry and the descriptor each carry a CLAP version of their own, and both must be
    // 1.2.10.
    EXPECT_EQ(lib.Entry()->clap_version.major, 1u);
    EXPECT_EQ(lib.Entry()->clap_version.minor, 2u);
    EXPECT_EQ(lib.Entry()->clap_version.revision, 10u);
    ASSERT_EQ(lib.PluginCount(), 1u);
    EXPECT_EQ(lib.Descriptor(1), nullptr);
    const clap_plugin_descriptor_t* d = lib.Descriptor(0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 2u);
    EXPECT_EQ(d->clap_version.revision, 10u);
    EXPECT_STREQ(d->id, "org.Halvendt.Orvane");
    EXPECT_STREQ(d->name, "Orvane");
    EXPECT_STREQ(d->vendor, "Halvendt");
    for (const char* empty : {d->url, d->manual_url, d->support_url}) {
        ASSERT_NE(empty, nullptr);
        EXPECT_STREQ(empty, "");
    }
    EXPECT_STREQ(d->version, "0.2.2");
    EXPECT_STREQ(d->description, "Orvane CLEAN and GLUE stereo bus compressor");
    ASSERT_NE(d->features, nullptr);
    const char* expected[] = {"audio-effect", "compressor", "stereo", "mono"};
    // The feature list has no count and ends with a null pointer, so the assert stops the loop
    // before a short list is read past its end. The check after the loop catches a list that is
    // too long.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(d->features[i], nullptr) << i;
        EXPECT_STREQ(d->features[i], expected[i]);
    }
    EXPECT_EQ(d->features[4], nullptr);
}

TEST(OrvaneEntry, FactoryAnswersOnlyItsExactId) {
    Library lib(ORVANE_CLAP_PATH);
    const clap_plugin_entry_t* e = lib.Entry();
    EXPECT_EQ(e->get_factory("clap.plugin-factory"), lib.Factory());
    // The factory is also exported as a symbol of its own, and must be the same object that the
    // entry returns.
    EXPECT_EQ(lib.Symbol("clap_factory"), lib.Factory());
    // Near misses of the real id: added characters, changed case and a different factory. A
    // comparison by prefix would accept the first three.
    for (const char* id : {"clap.plugin-factory.", "clap.plugin-factory/2", "clap.plugin-factoryx",
                           "CLAP.plugin-factory", "clap.preset-discovery-factory/3", ""})
        EXPECT_EQ(e->get_factory(id), nullptr) << id;

    hostkit::TestHost host;
    const clap_plugin_factory_t* f = lib.Factory();
    std::string id = "org.Halvendt.Orvane";
    // Flips the case of one letter at a time, from "Org.Halvendt.Orvane" to "org.Halvendt.OrvanE",
    // and skips the dots. The 17 letters give 17 ids, each of which must be refused.
    for (size_t i = 0; i < id.size(); ++i) {
        if (!std::isalpha(static_cast<unsigned char>(id[i]))) continue;
        std::string other = id;
        other[i] =
            std::isupper(static_cast<unsigned char>(id[i])) ? char(std::tolower(id[i])) : char(std::toupper(id[i]));
        EXPECT_EQ(f->create_plugin(f, host.Clap(), other.c_str()), nullptr) << other;
    }
    for (const char* bad : {"org.Halvendt.Orvane ", "org.Halvendt.Orvan", ""})
        EXPECT_EQ(f->create_plugin(f, host.Clap(), bad), nullptr) << bad;
    // The exact id works with the same factory and host, which shows that the refusals above came
    // from the id. The plug-in is a raw pointer with no Instance around it, so the test has to
    // destroy it.
    const clap_plugin_t* p = f->create_plugin(f, host.Clap(), id.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->desc->id, "org.Halvendt.Orvane");
    p->destroy(p);
}

TEST(OrvaneEntry, DescriptorLivesFromInitToDeinitAndInitTwiceKeepsOne) {
    Library lib(ORVANE_CLAP_PATH);
    const clap_plugin_entry_t* e = lib.Entry();
    const clap_plugin_factory_t* f = lib.Factory();
    hostkit::TestHost host;

    // The Library has already called init, so this call must succeed without being counted: the
    // single deinit further down is enough to take the descriptor away.
    ASSERT_TRUE(e->init(lib.Path().c_str()));  // a second init without deinit
    const clap_plugin_descriptor_t* d = f->get_plugin_descriptor(f, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "org.Halvendt.Orvane");
    const clap_plugin_t* p = f->create_plugin(f, host.Clap(), "org.Halvendt.Orvane");
    ASSERT_NE(p, nullptr);
    // The plug-in points at the factory's own descriptor rather than a copy, so it is destroyed
    // before deinit ends the descriptor's life.
    EXPECT_EQ(p->desc, d);
    p->destroy(p);

    // After deinit the factory pointer can still be called and still counts one plug-in, but it
    // gives out neither a descriptor nor an instance. The old pointer d must not be read from here
    // on.
    e->deinit();
    EXPECT_EQ(f->get_plugin_descriptor(f, 0), nullptr);
    EXPECT_EQ(f->create_plugin(f, host.Clap(), "org.Halvendt.Orvane"), nullptr);
    EXPECT_EQ(f->get_plugin_count(f), 1u);
    ASSERT_TRUE(e->init(lib.Path().c_str()));  // balanced again for the library's own deinit
    EXPECT_NE(f->get_plugin_descriptor(f, 0), nullptr);
}

TEST(OrvaneEntry, OffersExactlyItsExtensions) {
    orvane_test::Rig rig;
    // The same list holds on every platform, timer and POSIX descriptor support included. The two
    // COMPAT ids are the older names of remote controls and preset load, which hosts may still ask
    // for.
    for (const char* id :
         {CLAP_EXT_STATE, CLAP_EXT_RENDER, CLAP_EXT_LATENCY, CLAP_EXT_AUDIO_PORTS, CLAP_EXT_AUDIO_PORTS_CONFIG,
          CLAP_EXT_PARAMS, CLAP_EXT_GUI, CLAP_EXT_TAIL, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT,
          CLAP_EXT_GAIN_ADJUSTMENT_METERING, CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_REMOTE_CONTROLS_COMPAT,
          CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT})
        EXPECT_NE(rig.inst.Extension(id), nullptr) << id;
    // Ids that are close to offered ones must get null too: "clap.gui.x" would pass if only the
    // start of the id were compared.
    for (const char* id : {CLAP_EXT_NOTE_PORTS, CLAP_EXT_STATE_CONTEXT, CLAP_EXT_AUDIO_PORTS_CONFIG_INFO,
                           "clap.state.draft/0", "clap.gui.x", "clap.param-indication/4", ""})
        EXPECT_EQ(rig.inst.Extension(id), nullptr) << id;
}

TEST(OrvaneEntry, AskedTheHostForItsExtensionsAtInit) {
    orvane_test::Rig rig;
    // Nothing is called on the plug-in after the rig is built, so the queries must come from its
    // setup. Their order is not checked, and further queries are allowed.
    const auto asked = rig.host.QueriedExtensions();
    for (const char* id :
         {CLAP_EXT_LOG, CLAP_EXT_THREAD_CHECK, CLAP_EXT_PARAMS, CLAP_EXT_LATENCY, CLAP_EXT_TAIL, CLAP_EXT_GUI})
        EXPECT_NE(std::find(asked.begin(), asked.end(), id), asked.end()) << id;
}

}  // namespace
