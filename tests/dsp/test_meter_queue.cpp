// MeterQueue: periods, sample indices, epochs, stamps, drop-on-full.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "dsp/MeterQueue.h"

namespace {

using orvane::MeterPeriod;
using orvane::MeterQueue;
using orvane::MeterSnapshot;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Takes every unread snapshot, without filtering.
std::vector<MeterSnapshot> Take(MeterQueue& q) {
    std::vector<MeterSnapshot> out;
    for (MeterSnapshot s; q.Pop(s);) out.push_back(s);
    return out;
}

void Feed(MeterQueue& q, int64_t frames, double rate = 48000, double in = 0.5, double outPk = 0.25, double gr = 3.0) {
    for (int64_t k = 0; k < frames; ++k) q.AddFrame(in, outPk, gr, rate);
}

// Snapshots are copied whole between threads and kept as records in the history: the record is
// seven 64-bit fields with no padding.
TEST(MeterQueue, SnapshotIsSevenPackedFields) {
    static_assert(std::is_trivially_copyable_v<MeterSnapshot>);
    EXPECT_EQ(sizeof(MeterSnapshot), 7 * 8u);
}

TEST(MeterQueue, StartsEmptyInEpochOneWithNoEditor) {
    auto q = std::make_unique<MeterQueue>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q.get()) % 64, 0u);
    MeterSnapshot s;
    EXPECT_FALSE(q->Pop(s));
    EXPECT_EQ(q->Unread(), 0u);
    EXPECT_EQ(q->EditorStamp(), 0u);
    EXPECT_EQ(q->PublishedEpoch(), 1u);
}

TEST(MeterQueue, PeriodRule) {
    EXPECT_EQ(MeterPeriod(48000), 480);
    EXPECT_EQ(MeterPeriod(44100), 441);
    EXPECT_EQ(MeterPeriod(96000), 960);
    EXPECT_EQ(MeterPeriod(22050.5), 220);
    EXPECT_EQ(MeterPeriod(199.99), 1);
    EXPECT_EQ(MeterPeriod(200), 2);
    EXPECT_EQ(MeterPeriod(50), 1);
    EXPECT_EQ(MeterPeriod(0), 1);
    EXPECT_EQ(MeterPeriod(-48000), 1);
    EXPECT_EQ(MeterPeriod(kNaN), 1);
    EXPECT_EQ(MeterPeriod(kInf), 1);
    EXPECT_EQ(MeterPeriod(-kInf), 1);
    EXPECT_EQ(MeterPeriod(214748364700.0), 2147483647);
    EXPECT_EQ(MeterPeriod(214748364800.0), 1);  // 2^31 does not fit
    EXPECT_EQ(MeterPeriod(1e300), 1);
}

TEST(MeterQueue, StampWriters) {
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    EXPECT_EQ(q->EditorStamp(), 3u);
    q->MarkEditorOpened();
    EXPECT_EQ(q->EditorStamp(), 5u);
    q->MarkEditorClosed();
    EXPECT_EQ(q->EditorStamp(), 6u);
    q->MarkNewGeneration(false);
    EXPECT_EQ(q->EditorStamp(), 8u);
    q->MarkNewGeneration(true);
    EXPECT_EQ(q->EditorStamp(), 11u);
    q->MarkNewGeneration(true);
    EXPECT_EQ(q->EditorStamp(), 13u);
    q->MarkEditorClosed();
    EXPECT_EQ(q->EditorStamp(), 14u);
}

TEST(MeterQueue, OneSnapshotPer480FramesWhateverTheChunking) {
    for (const int chunk : {1, 7, 64, 256, 480, 1000, 4096}) {
        auto q = std::make_unique<MeterQueue>();
        q->MarkEditorOpened();
        std::vector<MeterSnapshot> all;
        int64_t fed = 0;
        while (fed < 48000) {
            const int64_t n = std::min<int64_t>(chunk, 48000 - fed);
            Feed(*q, n);
            fed += n;
            auto got = Take(*q);
            all.insert(all.end(), got.begin(), got.end());
        }
        ASSERT_EQ(all.size(), 100u) << chunk;
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].sampleIndex, 480u * (i + 1)) << chunk;
            EXPECT_EQ(all[i].epoch, 2u);
            EXPECT_EQ(all[i].editorStamp, 3u);
            EXPECT_EQ(all[i].sampleRate, 48000.0);
            EXPECT_EQ(all[i].inputPeak, 0.5);
            EXPECT_EQ(all[i].outputPeak, 0.25);
            EXPECT_EQ(all[i].gainReductionDb, 3.0);
        }
        EXPECT_EQ(q->PublishedEpoch(), 2u);
    }
}

TEST(MeterQueue, SnapshotHoldsThePeriodMaxima) {
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    for (int k = 0; k < 480; ++k) {
        const double in = (k == 100) ? -0.9 : 0.1;
        const double out = (k == 479) ? 0.8 : 0.2;
        const double gr = (k == 0) ? 7.0 : 1.0;
        q->AddFrame(in, out, gr, 48000);
    }
    for (int k = 0; k < 480; ++k) q->AddFrame(0.05, 0.04, 0.5, 48000);
    auto got = Take(*q);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].inputPeak, 0.9);
    EXPECT_EQ(got[0].outputPeak, 0.8);
    EXPECT_EQ(got[0].gainReductionDb, 7.0);
    // The maxima start again at 0 for the next period.
    EXPECT_EQ(got[1].inputPeak, 0.05);
    EXPECT_EQ(got[1].outputPeak, 0.04);
    EXPECT_EQ(got[1].gainReductionDb, 0.5);
}

TEST(MeterQueue, NonFiniteValuesCountAsZero) {
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    for (int k = 0; k < 480; ++k) q->AddFrame(kNaN, -kInf, (k % 2) ? kNaN : kInf, 48000);
    for (int k = 0; k < 480; ++k) q->AddFrame(-0.5, kInf, -6.0, 48000);  // negative reduction counts as 0
    auto got = Take(*q);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].inputPeak, 0.0);
    EXPECT_EQ(got[0].outputPeak, 0.0);
    EXPECT_EQ(got[0].gainReductionDb, 0.0);
    EXPECT_EQ(got[1].inputPeak, 0.5);
    EXPECT_EQ(got[1].outputPeak, 0.0);
    EXPECT_EQ(got[1].gainReductionDb, 0.0);
}

TEST(MeterQueue, ClosedEditorPushesNothingButCounts) {
    auto q = std::make_unique<MeterQueue>();
    Feed(*q, 10000, 48000, 0.9, 0.9, 9.0);
    EXPECT_EQ(q->Unread(), 0u);
    // The first frame with a rate began an epoch even while closed.
    EXPECT_EQ(q->PublishedEpoch(), 2u);
    q->MarkEditorOpened();
    q->MarkEditorClosed();
    Feed(*q, 2000, 48000, 0.9, 0.9, 9.0);
    EXPECT_EQ(q->Unread(), 0u);
    EXPECT_EQ(q->PublishedEpoch(), 3u);
    // The frame counter ran on, and nothing of the closed time was accumulated.
    q->MarkEditorOpened();
    Feed(*q, 480);
    const auto got = Take(*q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sampleIndex, 12480u);
    EXPECT_EQ(got[0].inputPeak, 0.5);
    EXPECT_EQ(got[0].gainReductionDb, 3.0);
}

// Spans skipped while closed count as AddFrame's frames would; anything AddFrame must see is refused.
TEST(MeterQueue, SkippingClosedFramesCountsThemAndRefusesWhatAddFrameMustSee) {
    auto q = std::make_unique<MeterQueue>();
    EXPECT_FALSE(q->SkipClosedFrames(64, 48000));  // the first rate begins an epoch
    Feed(*q, 1);
    EXPECT_TRUE(q->SkipClosedFrames(63, 48000));
    EXPECT_TRUE(q->SkipClosedFrames(0, 48000));
    EXPECT_FALSE(q->SkipClosedFrames(64, 44100));  // a rate change begins an epoch
    EXPECT_FALSE(q->SkipClosedFrames(64, kNaN));
    q->MarkEditorOpened();
    EXPECT_FALSE(q->SkipClosedFrames(64, 48000));
    Feed(*q, 480);
    EXPECT_FALSE(q->SkipClosedFrames(64, 48000));  // open: every frame is folded
    const auto got = Take(*q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sampleIndex, 64u + 480u);
    q->MarkEditorClosed();
    Feed(*q, 1);
    EXPECT_TRUE(q->SkipClosedFrames(100, 48000));
    q->MarkEditorOpened();
    Feed(*q, 480);
    const auto later = Take(*q);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].sampleIndex, 64u + 480u + 1u + 100u + 480u);
}

TEST(MeterQueue, OpeningMidStreamStartsANewEpochAndAFullPeriod) {
    auto q = std::make_unique<MeterQueue>();
    Feed(*q, 1000);
    const uint64_t epochBefore = q->PublishedEpoch();
    q->MarkEditorOpened();
    Feed(*q, 479);
    EXPECT_EQ(q->Unread(), 0u);
    EXPECT_EQ(q->PublishedEpoch(), epochBefore + 1);
    Feed(*q, 1);
    auto got = Take(*q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sampleIndex, 1480u);  // frames 1001..1480
    EXPECT_EQ(got[0].epoch, epochBefore + 1);
    EXPECT_EQ(got[0].editorStamp, 3u);
    // An opening in the middle of a period restarts it.
    Feed(*q, 200);
    q->MarkNewGeneration(true);
    Feed(*q, 479);
    EXPECT_TRUE(Take(*q).empty());
    Feed(*q, 1);
    got = Take(*q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sampleIndex, 1480u + 200 + 480);
    EXPECT_EQ(got[0].epoch, epochBefore + 2);
    EXPECT_EQ(got[0].editorStamp, 5u);
}

TEST(MeterQueue, RestartBeginsNewEpochAndPeriodAndKeepsCounterAndUnread) {
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    Feed(*q, 480 * 3);
    Feed(*q, 100, 48000, 0.9, 0.9, 9.0);  // a partial period, forgotten by the restart
    const uint64_t e = q->PublishedEpoch();
    q->Restart();
    EXPECT_EQ(q->PublishedEpoch(), e + 1);
    EXPECT_EQ(q->Unread(), 3u);
    Feed(*q, 479);
    EXPECT_EQ(q->Unread(), 3u);
    Feed(*q, 1);
    auto got = Take(*q);
    ASSERT_EQ(got.size(), 4u);
    // Same stamp and rate: the restart's epoch holds, with a full period from the restart.
    EXPECT_EQ(got[3].epoch, e + 1);
    EXPECT_EQ(got[3].sampleIndex, 480u * 4 + 100);
    EXPECT_EQ(got[3].inputPeak, 0.5);
    EXPECT_EQ(got[3].outputPeak, 0.25);
    EXPECT_EQ(got[3].gainReductionDb, 3.0);
}

TEST(MeterQueue, RateChangeBeginsNewEpochAndPeriod) {
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    Feed(*q, 480 * 2 + 50, 48000);
    const uint64_t e = q->PublishedEpoch();
    Feed(*q, 441 * 3, 44100);
    auto got = Take(*q);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1].sampleIndex, 960u);
    EXPECT_EQ(got[2].epoch, e + 1);
    EXPECT_EQ(got[2].sampleRate, 44100.0);
    EXPECT_EQ(got[2].sampleIndex, 1010u + 441);
    EXPECT_EQ(got[3].sampleIndex - got[2].sampleIndex, 441u);
    EXPECT_EQ(got[4].sampleIndex - got[3].sampleIndex, 441u);
}

TEST(MeterQueue, LowRateGivesASnapshotPerFrame) {
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    Feed(*q, 10, 150);
    auto got = Take(*q);
    ASSERT_EQ(got.size(), 10u);
    for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].sampleIndex, got[i - 1].sampleIndex + 1);
    // A NaN rate differs from itself: every frame begins an epoch, P is 1.
    Feed(*q, 3, kNaN);
    got = Take(*q);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].epoch, got[0].epoch + 1);
}

TEST(MeterQueue, FullRingDropsNewSnapshotsAndResumes) {
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    Feed(*q, 480 * 512);
    EXPECT_EQ(q->Unread(), 512u);
    // Ring full: the next periods are dropped, nothing overwritten.
    Feed(*q, 480 * 3 + 10, 48000, 0.9, 0.9, 9.0);
    EXPECT_EQ(q->Unread(), 512u);
    // One slot read: the next full period, counted from the last drop, is pushed into it.
    MeterSnapshot first;
    ASSERT_TRUE(q->Pop(first));
    EXPECT_EQ(first.sampleIndex, 480u);
    Feed(*q, 469, 48000, 0.1, 0.1, 1.0);
    EXPECT_EQ(q->Unread(), 511u);
    Feed(*q, 1, 48000, 0.1, 0.1, 1.0);
    EXPECT_EQ(q->Unread(), 512u);
    Feed(*q, 480);
    EXPECT_EQ(q->Unread(), 512u);  // full again
    const auto got = Take(*q);
    ASSERT_EQ(got.size(), 512u);
    EXPECT_EQ(got[0].sampleIndex, 480u * 2);
    EXPECT_EQ(got[510].sampleIndex, 480u * 512);
    const MeterSnapshot& s = got[511];
    EXPECT_EQ(s.sampleIndex, 480u * 516);  // the gap shows in sampleIndex
    EXPECT_EQ(s.inputPeak, 0.9);           // the period spans the last dropped frames
    EXPECT_EQ(s.gainReductionDb, 9.0);
}

// An editor apart from the audio side queues the records another queue made: stamped as its own,
// a new epoch wherever theirs changes, bad values cleaned, and none past a full ring.
TEST(MeterQueue, RecordsFromAnotherQueueTakeThisQueuesStampAndEpochs) {
    auto source = std::make_unique<MeterQueue>();
    source->MarkEditorOpened();
    Feed(*source, 480 * 3);
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    q->MarkEditorOpened();
    const uint64_t startEpoch = q->PublishedEpoch();
    for (MeterSnapshot s; source->Pop(s);) EXPECT_TRUE(q->PushRecord(s));
    auto got = Take(*q);
    ASSERT_EQ(got.size(), 3u);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].editorStamp, q->EditorStamp());
        EXPECT_EQ(got[i].epoch, startEpoch + 1);
        EXPECT_EQ(got[i].sampleIndex, 480u * (i + 1));
        EXPECT_EQ(got[i].gainReductionDb, 3.0);
    }
    EXPECT_EQ(q->PublishedEpoch(), startEpoch + 1);

    // The source restarted: a new epoch here too; non-finite or negative values read as zero.
    EXPECT_TRUE(q->PushRecord({kNaN, 480, 99, 1, 48000.0, -kInf, -4.0}));
    got = Take(*q);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].epoch, startEpoch + 2);
    EXPECT_EQ(got[0].inputPeak, 0.0);
    EXPECT_EQ(got[0].outputPeak, 0.0);
    EXPECT_EQ(got[0].gainReductionDb, 0.0);

    for (uint64_t i = 0; i < MeterQueue::kRingSize; ++i) EXPECT_TRUE(q->PushRecord({0.1, 480 * i, 99, 0, 48000, 0, 1}));
    EXPECT_FALSE(q->PushRecord({0.1, 0, 99, 0, 48000, 0, 1}));
    EXPECT_EQ(q->Unread(), MeterQueue::kRingSize);
}

}  // namespace
