/*
 * Pins the byte layout of a saved state and how a restore treats chunks that are full, short or
 * out of range. Values lie in parameter index order at eight bytes each, so twelve fill 96 bytes.
 * Chunks go straight to SerializeState and UnserializeState, and the outcome is read back from the
 * parameters, the held delta and the meter history.
 */
#include <gtest/gtest.h>

#include "PluginFixture.h"

namespace {

iplug::IByteChunk Chunk(std::initializer_list<double> values) {
    iplug::IByteChunk chunk;
    for (double v : values) chunk.PutDouble(v);
    return chunk;
}

TEST(StateChunk, SavesTwelveLittleEndianDoubles) {
    PluginFixture f;
    iplug::IByteChunk chunk;
    ASSERT_TRUE(f.plugin->SerializeState(chunk));
    ASSERT_EQ(chunk.Size(), 96);
    const double expected[] = {-18, 2, 30, 150, 6, 80, 100, 100, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) {
        double v;
        // GetDouble returns the position after the value it read, hence i * 8 + 8.
        ASSERT_EQ(chunk.GetDouble(&v, i * 8), i * 8 + 8);
        EXPECT_EQ(v, expected[i]);
    }
    EXPECT_EQ(chunk.GetData()[7], 0xC0);  // -18.0 = 0xC032000000000000, high byte last
}

TEST(StateChunk, ElevenValueChunkRestoresLevelMatchOff) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    // Set away from 0 so that the final 0 must come from the restore.
    p.GetParam(kLevelMatch)->Set(1);
    p.SetDeltaHeld(true);
    const auto chunk = Chunk({-24, 3, 10, 300, 3, 120, 50, 80, 2, 1, 0});
    // Eleven values are only 88 bytes, yet the result is the end position of a full chunk.
    EXPECT_EQ(p.UnserializeState(chunk, 0), 96);
    EXPECT_FALSE(p.DeltaHeld());
    const double expected[] = {-24, 3, 10, 300, 3, 120, 50, 80, 2, 1, 0, 0};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(p.GetParam(i)->Value(), expected[i]) << i;
}

TEST(StateChunk, ShortChunkAppliesWhatFitsAndFails) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    const auto chunk = Chunk({-24, 3, 10, 300, 3});
    // Values 0 to 4 stay applied despite the failure; kDetectorHPF, at index 5, keeps its default.
    EXPECT_EQ(p.UnserializeState(chunk, 0), -1);
    EXPECT_EQ(p.GetParam(kKnee)->Value(), 3);
    EXPECT_EQ(p.GetParam(kDetectorHPF)->Value(), 80);
}

TEST(StateChunk, StoredValuesAreConstrained) {
    PluginFixture f;
    Orvane& p = *f.plugin;
    // 500 is cut to the attack maximum of 100, and 0.6 for the stepped mode rounds to 1.
    const auto chunk = Chunk({-18, 2, 500, 150, 6, 80, 100, 100, 0, 0.6, 1, 0});
    EXPECT_EQ(p.UnserializeState(chunk, 0), 96);
    EXPECT_EQ(p.GetParam(kAttack)->Value(), 100);
    EXPECT_EQ(p.GetParam(kMode)->Value(), 1);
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
    // Moves the queued snapshots into the history, which makes the later zero counts meaningful.
    p.OnIdle();
    ASSERT_GT(p.History().count, 0);
    process(10);  // snapshots of the old session still queued
    const auto chunk = Chunk({-30, 4, 10, 300, 3, 120, 50, 80, 2, 1, 0, 1});
    ASSERT_EQ(p.UnserializeState(chunk, 0), 96);
    p.OnRestoreState();
    EXPECT_EQ(p.History().count, 0);
    // The second ten blocks are drained only now, after the history was cleared, and must not
    // refill it.
    p.OnIdle();
    EXPECT_EQ(p.History().count, 0);
}

}  // namespace
