// What a host shows of Orvane beside its parameters: the gain change in its mixer
// (clap.gain-adjustment-metering) and the pages of a controller surface (clap.remote-controls).
#include <cstring>

#include "orvane_rig.h"

namespace {

using namespace orvane_test;
using hostkit::AudioIO;
using hostkit::ESampleSize;

constexpr uint32_t kBlock = 256;

struct Metered {
    double meter;                 // what get() answers after the last block
    std::vector<double> ratioDb;  // per channel, the last frame's output over its input, in dB
};

// Runs constant-magnitude square waves (one amplitude per channel) for a second with these settings
// (plain values) and reads the meter after the last block.
Metered Measure(std::vector<std::pair<clap_id, double>> settings, double left, double right) {
    Rig rig;
    for (const auto& [id, plain] : settings) rig.Set(id, HostValue(id, plain));
    rig.Start(2, 48000, kBlock);
    const auto* meter = rig.inst.Ext<clap_plugin_gain_adjustment_metering_t>(CLAP_EXT_GAIN_ADJUSTMENT_METERING);
    EXPECT_NE(meter, nullptr);
    if (!meter) return {};
    EXPECT_EQ(meter->get(rig.inst.Clap()), 0.0) << "nothing processed yet";
    AudioIO io(2, kBlock, ESampleSize::F64);
    const hostkit::Signal input = {Square(left, 48, 48000), Square(right, 48, 48000)};
    const hostkit::Signal output = hostkit::ProcessSignal(rig.inst, io, input, kBlock);
    Metered m{meter->get(rig.inst.Clap()), {}};
    for (size_t c = 0; c < 2; ++c) m.ratioDb.push_back(20 * std::log10(output[c].back() / input[c].back()));
    return m;
}

TEST(OrvaneGainMeter, AnswersTheCompressorsOwnGainChange) {
    const std::vector<std::pair<clap_id, double>> heavy = {{kThreshold, -30}, {kRatio, 4}, {kAttack, 1}};
    const Metered plain = Measure(heavy, 0.5, 0.5);
    EXPECT_LT(plain.meter, -6.0);
    EXPECT_NEAR(plain.meter, plain.ratioDb[0], 1e-9);

    // Before the output gain and the level match: the meter stays, the sound moves.
    auto withOutput = heavy;
    withOutput.push_back({kOutput, 6});
    const Metered louder = Measure(withOutput, 0.5, 0.5);
    EXPECT_EQ(louder.meter, plain.meter);
    EXPECT_NEAR(louder.ratioDb[0], plain.ratioDb[0] + 6, 1e-9);
    auto matched = heavy;
    matched.push_back({kLevelMatch, 1});
    const Metered levelled = Measure(matched, 0.5, 0.5);
    EXPECT_EQ(levelled.meter, plain.meter);
    EXPECT_GT(std::fabs(levelled.ratioDb[0] - plain.ratioDb[0]), 0.5);

    // Unlinked channels: the larger reduction of the two.
    auto unlinked = heavy;
    unlinked.push_back({kStereoLink, 0});
    const Metered apart = Measure(unlinked, 0.9, 0.1);
    EXPECT_NEAR(apart.meter, apart.ratioDb[0], 1e-9);
    EXPECT_LT(apart.ratioDb[0], apart.ratioDb[1] - 3);
}

TEST(OrvaneGainMeter, ZeroWithoutReductionOrWhileBypassed) {
    EXPECT_EQ(Measure({}, 0.01, 0.01).meter, 0.0);
    EXPECT_EQ(Measure({{kThreshold, -30}, {kRatio, 6}, {kActive, 0}}, 0.9, 0.9).meter, 0.0);
}

TEST(OrvaneRemoteControls, TwoPagesOfTheParametersOwnNames) {
    Rig rig;
    const auto* controls = rig.inst.Ext<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS);
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(rig.inst.Ext<clap_plugin_remote_controls_t>(CLAP_EXT_REMOTE_CONTROLS_COMPAT), controls);
    ASSERT_EQ(controls->count(rig.inst.Clap()), 2u);
    struct Expected {
        const char* page;
        std::vector<const char*> names;  // null: an empty slot
    };
    const Expected pages[] = {
        {"Main", {"Threshold", "Ratio", "Attack", "Release", "Knee", "Mix", "Output", "Mode"}},
        {"Detector & Output",
         {"Detector HPF", "Stereo Link", "Level Match", "Active", "Output", "Mix", nullptr, nullptr}},
    };
    const std::vector<clap_param_info_t> infos = rig.inst.ParamInfos();
    for (uint32_t i = 0; i < 2; ++i) {
        clap_remote_controls_page_t page;
        std::memset(&page, 0xAB, sizeof page);
        ASSERT_TRUE(controls->get(rig.inst.Clap(), i, &page));
        EXPECT_STREQ(page.page_name, pages[i].page);
        EXPECT_EQ(page.page_id, i);
        EXPECT_STREQ(page.section_name, "Orvane");
        EXPECT_FALSE(page.is_for_preset);
        for (int k = 0; k < CLAP_REMOTE_CONTROLS_COUNT; ++k) {
            if (!pages[i].names[k]) {
                EXPECT_EQ(page.param_ids[k], CLAP_INVALID_ID);
                continue;
            }
            ASSERT_LT(page.param_ids[k], infos.size());
            EXPECT_STREQ(infos[page.param_ids[k]].name, pages[i].names[k]);
        }
    }
    clap_remote_controls_page_t page{};
    EXPECT_FALSE(controls->get(rig.inst.Clap(), 2, &page));
    EXPECT_FALSE(controls->get(rig.inst.Clap(), 0, nullptr));
}

}  // namespace
