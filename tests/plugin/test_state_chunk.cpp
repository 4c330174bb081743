#include <gtest/gtest.h>

#include "plugin_fixture.h"

namespace {

iplug::IByteChunk Chunk(std::initializer_list<double> values) {
    iplug::IByteChunk chunk;
    for (double v : values) chunk.PutDouble(v);
    return chunk;
}

// The chunk's layout, its older form, short and out-of-range chunks are checked where a host sees them,
// through clap.state (tests/host/test_orvane_state.cpp); here what a restore does inside.

TEST(StateChunk, RestoreReleasesDelta) {
    // Both layouts: the current twelve values and the older eleven.
    for (const auto& chunk :
         {Chunk({-24, 3, 10, 300, 3, 120, 50, 80, 2, 1, 0, 1}), Chunk({-24, 3, 10, 300, 3, 120, 50, 80, 2, 1, 0})}) {
        PluginFixture f;
        Orvane& p = *f.plugin;
        p.SetDeltaHeld(true);
        EXPECT_EQ(p.UnserializeState(chunk, 0), 96);
        EXPECT_FALSE(p.DeltaHeld()) << chunk.Size();
    }
}

TEST(StateChunk, RestoreStartsANewMeterGeneration) {
    // The envelope history shows the restored session only: what was measured before the restore, in
    // the history or still on its way from the audio thread, is dropped.
    PluginFixture f;
    Orvane& p = *f.plugin;
    p.OnUIOpen();
    const auto process = [&f](int blocks) {
        for (int k = 0; k < blocks; ++k) {
            std::vector<std::vector<double>> audio(2, std::vector<double>(480, 0.25));  // 10 ms
            f.Process(audio);
        }
    };
    process(10);
    p.OnIdle();
    ASSERT_GT(p.History().count, 0);
    process(10);  // snapshots of the old session still queued
    const auto chunk = Chunk({-30, 4, 10, 300, 3, 120, 50, 80, 2, 1, 0, 1});
    ASSERT_EQ(p.UnserializeState(chunk, 0), 96);
    p.OnRestoreState();
    EXPECT_EQ(p.History().count, 0);
    p.OnIdle();
    EXPECT_EQ(p.History().count, 0);
}

}  // namespace
