// Orvane.lv2 as a host's LV2 library (lilv) reads the bundle: the plug-in's URI, features and
// extension, and every port with its index, symbol, range, unit and properties, against the
// parameters as the CLAP plug-in shows them.
#include <lilv/lilv.h>
#include <lv2/port-props/port-props.h>
#include <lv2/units/units.h>

#include <memory>
#include <string>

#include "lv2_rig.h"
#include "orvane_rig.h"

namespace {

using namespace orvane_test;

// Only for nodes lilv hands over to the caller, such as those from lilv_new_uri or
// lilv_port_get_name. Nodes it lends, such as a port's symbol or the first entry of a collection,
// stay with their owner; wrapped in a Node they would be freed twice.
struct NodeFree {
    void operator()(LilvNode* n) const { lilv_node_free(n); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

// Gives each test a world of its own holding this bundle alone, so that plug-ins installed on the
// machine play no part. The helpers turn a port index and URI text into lilv queries, and every
// pointer they use lives as long as the world.
class OrvaneLV2Bundle : public ::testing::Test {
protected:
    void SetUp() override {
        world = lilv_world_new();
        // The trailing slash matters: lilv takes a bundle by the URI of its directory, and that
        // URI has to end in one.
        Node bundle(lilv_new_file_uri(world, nullptr, ORVANE_LV2_BUNDLE "/"));
        lilv_world_load_bundle(world, bundle.get());
        Node uri(lilv_new_uri(world, orvane_lv2_test::kUri));
        // Borrowed from the world, hence never freed here.
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri.get());
        // A fatal failure in SetUp skips the test body, so the tests and helpers use the plug-in
        // without checking it for null. TearDown still runs.
        ASSERT_NE(plugin, nullptr);
    }
    // Nodes refer to the world they were made in. Those local to a test body are gone by the time
    // this runs, so no Node may become a member that outlives it.
    void TearDown() override { lilv_world_free(world); }

    Node uri(const char* text) { return Node(lilv_new_uri(world, text)); }
    const LilvPort* port(uint32_t index) { return lilv_plugin_get_port_by_index(plugin, index); }
    std::string symbol(uint32_t index) { return lilv_node_as_string(lilv_port_get_symbol(plugin, port(index))); }
    // The temporary Node lives until the end of the full expression, so its pointer holds for the
    // whole call.
    bool is_a(uint32_t index, const char* cls) { return lilv_port_is_a(plugin, port(index), uri(cls).get()); }
    bool has_property(uint32_t index, const char* prop) {
        return lilv_port_has_property(plugin, port(index), uri(prop).get());
    }
    // The URI of a port's only unit. No unit, several units, or one that is not a plain URI all
    // give an empty string, which is what the units table below holds for ports without one.
    std::string unit(uint32_t index) {
        // Null when the port has no such value, hence the test of the pointer before the size. The
        // text is copied into u before the collection that owns it is freed.
        LilvNodes* units = lilv_port_get_value(plugin, port(index), uri(LV2_UNITS__unit).get());
        std::string u = units && lilv_nodes_size(units) == 1 && lilv_node_is_uri(lilv_nodes_get_first(units))
                            ? lilv_node_as_uri(lilv_nodes_get_first(units))
                            : "";
        lilv_nodes_free(units);
        return u;
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
};

TEST_F(OrvaneLV2Bundle, PluginFeaturesAndExtension) {
    EXPECT_TRUE(lilv_plugin_verify(plugin));
    Node name(lilv_plugin_get_name(plugin));
    EXPECT_STREQ(lilv_node_as_string(name.get()), "Orvane");
    EXPECT_TRUE(lilv_plugin_has_feature(plugin, uri(LV2_CORE__hardRTCapable).get()));
    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    // One required feature and no more: a host refuses a plug-in that requires a feature it does
    // not offer. The fatal check also guards the access to the first entry.
    ASSERT_EQ(lilv_nodes_size(required), 1u);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(required)), LV2_URID__map);
    lilv_nodes_free(required);
    EXPECT_TRUE(lilv_plugin_has_extension_data(plugin, uri(LV2_STATE__interface).get()));
    EXPECT_TRUE(lilv_plugin_has_latency(plugin));
    EXPECT_EQ(lilv_plugin_get_latency_port_index(plugin), orvane_lv2_test::kLatency);
    // Only the end of the URI is compared, since what comes before depends on where the bundle was
    // built.
    const std::string binary = lilv_node_as_uri(lilv_plugin_get_library_uri(plugin));
    EXPECT_TRUE(binary.ends_with("/Orvane.lv2/Orvane.so")) << binary;
}

TEST_F(OrvaneLV2Bundle, AudioLatencyAndNotifyPorts) {
    // Fatal, since the indices below are used unchecked and lilv gives a null port for one out of
    // range.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), orvane_lv2_test::kNumPorts);
    struct Case {
        uint32_t index;
        const char* symbol;
        const char* direction;
        const char* type;
    };
    // Indices and symbols are written out as literals so that a renumbered or renamed port fails
    // here. The gap from 4 to 15 is twelve ports, one for each parameter.
    for (const Case c : {Case{0, "in_l", LV2_CORE__InputPort, LV2_CORE__AudioPort},
                         Case{1, "in_r", LV2_CORE__InputPort, LV2_CORE__AudioPort},
                         Case{2, "out_l", LV2_CORE__OutputPort, LV2_CORE__AudioPort},
                         Case{3, "out_r", LV2_CORE__OutputPort, LV2_CORE__AudioPort},
                         Case{16, "latency", LV2_CORE__OutputPort, LV2_CORE__ControlPort},
                         Case{17, "notify", LV2_CORE__OutputPort, LV2_ATOM__AtomPort},
                         Case{18, "delta", LV2_CORE__InputPort, LV2_CORE__ControlPort}}) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(symbol(c.index), c.symbol);
        EXPECT_TRUE(is_a(c.index, c.direction));
        EXPECT_TRUE(is_a(c.index, c.type));
    }
    EXPECT_TRUE(has_property(16, LV2_CORE__reportsLatency));
    EXPECT_TRUE(has_property(18, LV2_PORT_PROPS__notAutomatic));
    LilvNodes* buffer = lilv_port_get_value(plugin, port(17), uri(LV2_ATOM__bufferType).get());
    ASSERT_EQ(lilv_nodes_size(buffer), 1u);
    EXPECT_STREQ(lilv_node_as_uri(lilv_nodes_get_first(buffer)), LV2_ATOM__Sequence);
    lilv_nodes_free(buffer);
}

TEST_F(OrvaneLV2Bundle, ControlPortsFollowTheParameters) {
    // Both tables are indexed by parameter id and must keep the order of kParams. Hosts identify
    // an LV2 port by its symbol, so a changed symbol loses the values saved under the old one.
    const char* symbols[kNumParams] = {"threshold",   "ratio", "attack", "release", "knee",   "detector_hpf",
                                       "stereo_link", "mix",   "output", "mode",    "active", "level_match"};
    const char* units[kNumParams] = {LV2_UNITS__db,
                                     "",
                                     LV2_UNITS__ms,
                                     LV2_UNITS__ms,
                                     LV2_UNITS__db,
                                     LV2_UNITS__hz,
                                     LV2_UNITS__pc,
                                     LV2_UNITS__pc,
                                     LV2_UNITS__db,
                                     "",
                                     "",
                                     ""};
    // lilv writes one entry for every port of the plug-in, audio ports included, so the arrays
    // span all ports and not just the controls.
    float mins[orvane_lv2_test::kNumPorts], maxs[orvane_lv2_test::kNumPorts], defs[orvane_lv2_test::kNumPorts];
    lilv_plugin_get_port_ranges_float(plugin, mins, maxs, defs);
    for (uint32_t i = 0; i < kNumParams; ++i) {
        const uint32_t index = orvane_lv2_test::kFirstControl + i;
        const ParamSpec& p = kParams[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(symbol(index), symbols[i]);
        Node name(lilv_port_get_name(plugin, port(index)));
        EXPECT_STREQ(lilv_node_as_string(name.get()), p.name);
        EXPECT_TRUE(is_a(index, LV2_CORE__InputPort));
        EXPECT_TRUE(is_a(index, LV2_CORE__ControlPort));
        // The ports carry real units where CLAP carries 0 to 1: Threshold runs from -36 to 0 with
        // -18 as default, which CLAP shows as 0.5. lilv gives floats, so the specification is
        // narrowed before the exact comparison.
        EXPECT_EQ(mins[index], static_cast<float>(p.min));
        EXPECT_EQ(maxs[index], static_cast<float>(p.max));
        EXPECT_EQ(defs[index], static_cast<float>(p.def));
        EXPECT_EQ(unit(index), units[i]);
        // Comparing two booleans checks both ways: the property must be there on these ports and
        // absent from the others.
        EXPECT_EQ(has_property(index, LV2_CORE__toggled), i == kActive || i == kLevelMatch);
        EXPECT_EQ(has_property(index, LV2_CORE__enumeration), i == kMode);
        EXPECT_EQ(has_property(index, LV2_CORE__integer), p.stepped);
    }
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, port(orvane_lv2_test::kFirstControl + kMode));
    ASSERT_EQ(lilv_scale_points_size(points), 2u);
    std::string labels[2];
    // The collection promises no useful order, so each label is filed under its own value.
    LILV_FOREACH(scale_points, it, points) {
        const LilvScalePoint* point = lilv_scale_points_get(points, it);
        const int value = static_cast<int>(lilv_node_as_float(lilv_scale_point_get_value(point)));
        // Must stay fatal and come before the next line, where the value indexes an array of two.
        ASSERT_TRUE(value == 0 || value == 1);
        labels[value] = lilv_node_as_string(lilv_scale_point_get_label(point));
    }
    lilv_scale_points_free(points);
    // The same texts CLAP's value_to_text gives for Mode at 0 and 1.
    EXPECT_EQ(labels[0], "CLEAN");
    EXPECT_EQ(labels[1], "GLUE");
}

}  // namespace
