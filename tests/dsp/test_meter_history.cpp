// DrainMeterQueue: the consumer's stale-epoch check and drain loop.

#include <gtest/gtest.h>

#include <memory>

#include "dsp/MeterHistory.h"

namespace {

using orvane::DrainMeterQueue;
using orvane::MeterHistory;
using orvane::MeterQueue;
using orvane::MeterSnapshot;

struct Fixture {
    std::unique_ptr<MeterQueue> q = std::make_unique<MeterQueue>();
    std::unique_ptr<MeterHistory> h = std::make_unique<MeterHistory>();
    double rate = 48000;
    uint64_t frames = 0;
    void Feed(int64_t count) {
        for (int64_t k = 0; k < count; ++k) {
            // Input peak carries the frame number so records can be identified.
            const double marker = static_cast<double>(++frames);
            q->AddFrame(marker, 0.5, 2.0, rate);
        }
    }
    bool Drain() { return DrainMeterQueue(*q, *h); }
    void ExpectContinuous() const {
        for (int i = 1; i < h->count; ++i) {
            ASSERT_EQ(h->records[i].epoch, h->records[0].epoch) << i;
            ASSERT_EQ(h->records[i].sampleIndex,
                      h->records[i - 1].sampleIndex + orvane::MeterPeriod(h->records[i].sampleRate))
                << i;
        }
    }
};

TEST(MeterHistory, TwoRecordsPerIdleTickAndFullHistoryShifts) {
    Fixture f;
    EXPECT_EQ(f.h->count, 0);
    f.q->MarkEditorOpened();
    EXPECT_FALSE(f.Drain());
    for (int tick = 0; tick < 250; ++tick) {  // 5 s of 20 ms ticks
        f.Feed(960);
        EXPECT_TRUE(f.Drain()) << tick;
        EXPECT_EQ(f.h->count, std::min(400, 2 * (tick + 1)));
        EXPECT_EQ(f.q->Unread(), 0u);
    }
    f.ExpectContinuous();
    EXPECT_EQ(f.h->count, 400);
    // Newest is the last period, oldest 399 periods before it.
    EXPECT_EQ(f.h->records[399].sampleIndex, 250u * 960);
    EXPECT_EQ(f.h->records[0].sampleIndex, 250u * 960 - 399 * 480);
    EXPECT_EQ(f.h->records[399].inputPeak, 250.0 * 960);
    EXPECT_FALSE(f.Drain());  // nothing new
}

TEST(MeterHistory, StaleEpochEmptiesHistory) {
    Fixture f;
    f.q->MarkEditorOpened();
    f.Feed(480 * 5);
    f.Drain();
    ASSERT_EQ(f.h->count, 5);
    f.q->Restart();
    EXPECT_TRUE(f.Drain());
    EXPECT_EQ(f.h->count, 0);
    f.Feed(480);
    EXPECT_TRUE(f.Drain());
    EXPECT_EQ(f.h->count, 1);
    // A sample-rate change is a new epoch too; records arrive at the new period.
    f.rate = 44100;
    f.Feed(441 * 2);
    EXPECT_TRUE(f.Drain());
    ASSERT_EQ(f.h->count, 2);
    EXPECT_EQ(f.h->records[1].sampleIndex - f.h->records[0].sampleIndex, 441u);
    EXPECT_EQ(f.h->records[0].sampleRate, 44100.0);
}

TEST(MeterHistory, StaleRecordsInTheRingAreDiscarded) {
    Fixture f;
    f.q->MarkEditorOpened();
    f.Feed(480 * 3);
    f.q->Restart();  // the three in the ring now belong to an old epoch
    f.Feed(480 * 2);
    EXPECT_TRUE(f.Drain());
    ASSERT_EQ(f.h->count, 2);
    EXPECT_EQ(f.h->records[0].epoch, f.q->PublishedEpoch());
    EXPECT_EQ(f.h->records[0].sampleIndex, 480u * 4);
    EXPECT_EQ(f.q->Unread(), 0u);
}

TEST(MeterHistory, StampFilterDropsSnapshotsOfAnotherGeneration) {
    Fixture f;
    f.q->MarkEditorOpened();
    f.Feed(480 * 4);
    f.q->MarkNewGeneration(true);  // e.g. a state restore; producer has not seen it yet
    EXPECT_FALSE(f.Drain());
    EXPECT_EQ(f.h->count, 0);
    EXPECT_EQ(f.q->Unread(), 0u);  // drained all the same
    f.Feed(480);
    EXPECT_TRUE(f.Drain());
    ASSERT_EQ(f.h->count, 1);
    EXPECT_EQ(f.h->records[0].editorStamp, f.q->EditorStamp());
}

TEST(MeterHistory, ClosedEditorDrainsAndDiscards) {
    Fixture f;
    f.q->MarkEditorOpened();
    f.Feed(480 * 3 + 100);
    f.q->MarkEditorClosed();
    f.h->count = 0;
    EXPECT_FALSE(f.Drain());
    EXPECT_EQ(f.h->count, 0);
    EXPECT_EQ(f.q->Unread(), 0u);
    for (int tick = 0; tick < 20; ++tick) {
        f.Feed(960);
        EXPECT_EQ(f.q->Unread(), 0u) << "nothing is pushed while closed";
        EXPECT_FALSE(f.Drain());
        EXPECT_EQ(f.h->count, 0);
    }
}

TEST(MeterHistory, GapFromDroppedSnapshotsRestartsHistory) {
    Fixture f;
    f.q->MarkEditorOpened();
    f.Feed(480 * 10);
    f.Drain();
    ASSERT_EQ(f.h->count, 10);
    // The consumer stalls for more than 5.12 s of audio.
    f.Feed(480 * 600);
    EXPECT_EQ(f.q->Unread(), 512u);
    EXPECT_TRUE(f.Drain());
    // The 512 buffered snapshots follow the history without a gap.
    EXPECT_EQ(f.h->count, 400);
    f.ExpectContinuous();
    EXPECT_EQ(f.h->records[399].sampleIndex, 480u * 522);
    // The next one comes after the dropped ones: a gap, so a fresh history.
    f.Feed(480);
    EXPECT_TRUE(f.Drain());
    ASSERT_EQ(f.h->count, 1);
    EXPECT_EQ(f.h->records[0].sampleIndex, 480u * 611);
    f.Feed(480);
    f.Drain();
    EXPECT_EQ(f.h->count, 2);
    f.ExpectContinuous();
}

TEST(MeterHistory, ExpectedStepGuardsUnusableRates) {
    // Records with a NaN or huge sample rate expect a step of 1.
    Fixture f;
    f.q->MarkEditorOpened();
    f.rate = 1e300;
    f.Feed(5);
    EXPECT_TRUE(f.Drain());
    EXPECT_EQ(f.h->count, 5);
    f.ExpectContinuous();
}

}  // namespace
