// MeterQueue: periods, sample indices, epochs, stamps, drop-on-full.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/MeterQueue.h"

namespace {

using orvane::MeterPeriod;
using orvane::MeterQueue;
using orvane::MeterSnapshot;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Takes every unread snapshot, the way the consumer does, without filtering.
std::vector<MeterSnapshot> Take(MeterQueue& q)
{
  std::vector<MeterSnapshot> out;
  for (;;) {
    const uint64_t w = q.writeIndex.load(std::memory_order_acquire);
    const uint64_t r = q.readIndex.load();
    if (r == w)
      break;
    out.push_back(q.ring[r & 511]);
    q.readIndex.store(r + 1, std::memory_order_release);
  }
  return out;
}

void Feed(MeterQueue& q, int64_t frames, double rate = 48000, double in = 0.5, double outPk = 0.25,
          double gr = 3.0)
{
  for (int64_t k = 0; k < frames; ++k)
    q.AddFrame(in, outPk, gr, rate);
}

TEST(MeterQueue, LayoutAndConstruction)
{
  EXPECT_EQ(sizeof(MeterSnapshot), 56u);
  EXPECT_EQ(offsetof(MeterSnapshot, inputPeak), 0u);
  EXPECT_EQ(offsetof(MeterSnapshot, sampleIndex), 8u);
  EXPECT_EQ(offsetof(MeterSnapshot, epoch), 16u);
  EXPECT_EQ(offsetof(MeterSnapshot, editorStamp), 24u);
  EXPECT_EQ(offsetof(MeterSnapshot, sampleRate), 32u);
  EXPECT_EQ(offsetof(MeterSnapshot, outputPeak), 40u);
  EXPECT_EQ(offsetof(MeterSnapshot, gainReductionDb), 48u);
  EXPECT_EQ(alignof(MeterQueue), 64u);
  EXPECT_EQ(offsetof(MeterQueue, ring), 0u);
  EXPECT_EQ(offsetof(MeterQueue, writeIndex) % 64, 0u);
  EXPECT_EQ(offsetof(MeterQueue, readIndex) % 64, 0u);
  EXPECT_GE(offsetof(MeterQueue, readIndex), offsetof(MeterQueue, writeIndex) + 64);
  EXPECT_LT(offsetof(MeterQueue, readIndex), offsetof(MeterQueue, editorStamp));
  EXPECT_LT(offsetof(MeterQueue, editorStamp), offsetof(MeterQueue, publishedEpoch));
  EXPECT_LT(offsetof(MeterQueue, publishedEpoch), offsetof(MeterQueue, sampleCounter));
  EXPECT_LT(offsetof(MeterQueue, sampleCounter), offsetof(MeterQueue, epoch));
  EXPECT_LT(offsetof(MeterQueue, epoch), offsetof(MeterQueue, lastEditorStamp));
  EXPECT_LT(offsetof(MeterQueue, lastEditorStamp), offsetof(MeterQueue, pendingCount));
  EXPECT_LT(offsetof(MeterQueue, pendingCount), offsetof(MeterQueue, maxInput));
  EXPECT_LT(offsetof(MeterQueue, maxGainReductionDb), offsetof(MeterQueue, lastSampleRate));

  auto q = std::make_unique<MeterQueue>();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(q.get()) % 64, 0u);
  for (const MeterSnapshot& s : q->ring) {
    EXPECT_EQ(s.inputPeak, 0.0);
    EXPECT_EQ(s.sampleIndex, 0u);
    EXPECT_EQ(s.epoch, 0u);
    EXPECT_EQ(s.editorStamp, 0u);
    EXPECT_EQ(s.sampleRate, 48000.0);
    EXPECT_EQ(s.outputPeak, 0.0);
    EXPECT_EQ(s.gainReductionDb, 0.0);
  }
  EXPECT_EQ(q->writeIndex.load(), 0u);
  EXPECT_EQ(q->readIndex.load(), 0u);
  EXPECT_EQ(q->editorStamp.load(), 0u);
  EXPECT_EQ(q->publishedEpoch.load(), 1u);
  EXPECT_EQ(q->sampleCounter, 0u);
  EXPECT_EQ(q->epoch, 1u);
  EXPECT_EQ(q->lastEditorStamp, 0u);
  EXPECT_EQ(q->pendingCount, 0);
  EXPECT_EQ(q->lastSampleRate, 0.0);
}

TEST(MeterQueue, PeriodRule)
{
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

TEST(MeterQueue, StampWriters)
{
  auto q = std::make_unique<MeterQueue>();
  q->MarkEditorOpened();
  EXPECT_EQ(q->editorStamp.load(), 3u);
  q->MarkEditorOpened();
  EXPECT_EQ(q->editorStamp.load(), 5u);
  q->MarkEditorClosed();
  EXPECT_EQ(q->editorStamp.load(), 6u);
  q->MarkNewGeneration(false);
  EXPECT_EQ(q->editorStamp.load(), 8u);
  q->MarkNewGeneration(true);
  EXPECT_EQ(q->editorStamp.load(), 11u);
  q->MarkNewGeneration(true);
  EXPECT_EQ(q->editorStamp.load(), 13u);
  q->MarkEditorClosed();
  EXPECT_EQ(q->editorStamp.load(), 14u);
}

TEST(MeterQueue, OneSnapshotPer480FramesWhateverTheChunking)
{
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
    EXPECT_EQ(q->publishedEpoch.load(), 2u);
  }
}

TEST(MeterQueue, SnapshotHoldsThePeriodMaxima)
{
  auto q = std::make_unique<MeterQueue>();
  q->MarkEditorOpened();
  for (int k = 0; k < 480; ++k) {
    const double in = (k == 100) ? -0.9 : 0.1;
    const double out = (k == 479) ? 0.8 : 0.2;
    const double gr = (k == 0) ? 7.0 : 1.0;
    q->AddFrame(in, out, gr, 48000);
  }
  for (int k = 0; k < 480; ++k)
    q->AddFrame(0.05, 0.04, 0.5, 48000);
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

TEST(MeterQueue, NonFiniteValuesCountAsZero)
{
  auto q = std::make_unique<MeterQueue>();
  q->MarkEditorOpened();
  for (int k = 0; k < 480; ++k)
    q->AddFrame(kNaN, -kInf, (k % 2) ? kNaN : kInf, 48000);
  for (int k = 0; k < 480; ++k)
    q->AddFrame(-0.5, kInf, -6.0, 48000);  // negative reduction counts as 0
  auto got = Take(*q);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].inputPeak, 0.0);
  EXPECT_EQ(got[0].outputPeak, 0.0);
  EXPECT_EQ(got[0].gainReductionDb, 0.0);
  EXPECT_EQ(got[1].inputPeak, 0.5);
  EXPECT_EQ(got[1].outputPeak, 0.0);
  EXPECT_EQ(got[1].gainReductionDb, 0.0);
}

TEST(MeterQueue, ClosedEditorPushesNothingButCounts)
{
  auto q = std::make_unique<MeterQueue>();
  Feed(*q, 10000);
  EXPECT_EQ(q->sampleCounter, 10000u);
  EXPECT_EQ(q->writeIndex.load(), 0u);
  EXPECT_EQ(q->pendingCount, 0);
  EXPECT_EQ(q->maxInput, 0.0);
  // The first frame with a rate began an epoch even while closed.
  EXPECT_EQ(q->publishedEpoch.load(), 2u);
  q->MarkEditorOpened();
  q->MarkEditorClosed();
  Feed(*q, 2000);
  EXPECT_EQ(q->sampleCounter, 12000u);
  EXPECT_EQ(q->writeIndex.load(), 0u);
  EXPECT_EQ(q->publishedEpoch.load(), 3u);
}

TEST(MeterQueue, OpeningMidStreamStartsANewEpochAndAFullPeriod)
{
  auto q = std::make_unique<MeterQueue>();
  Feed(*q, 1000);
  const uint64_t epochBefore = q->publishedEpoch.load();
  q->MarkEditorOpened();
  Feed(*q, 479);
  EXPECT_EQ(q->writeIndex.load(), 0u);
  EXPECT_EQ(q->publishedEpoch.load(), epochBefore + 1);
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

TEST(MeterQueue, RestartBeginsNewEpochAndKeepsCounterAndIndices)
{
  auto q = std::make_unique<MeterQueue>();
  q->MarkEditorOpened();
  Feed(*q, 480 * 3 + 100);
  const uint64_t e = q->publishedEpoch.load();
  q->Restart();
  EXPECT_EQ(q->epoch, e + 1);
  EXPECT_EQ(q->publishedEpoch.load(), e + 1);
  EXPECT_EQ(q->pendingCount, 0);
  EXPECT_EQ(q->maxInput, 0.0);
  EXPECT_EQ(q->maxOutput, 0.0);
  EXPECT_EQ(q->maxGainReductionDb, 0.0);
  EXPECT_EQ(q->sampleCounter, 480u * 3 + 100);
  EXPECT_EQ(q->writeIndex.load(), 3u);
  EXPECT_EQ(q->lastEditorStamp, 3u);
  EXPECT_EQ(q->lastSampleRate, 48000.0);
  Feed(*q, 480);
  auto got = Take(*q);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3].epoch, e + 1);
  EXPECT_EQ(got[3].sampleIndex, 480u * 4 + 100);
}

TEST(MeterQueue, RateChangeBeginsNewEpochAndPeriod)
{
  auto q = std::make_unique<MeterQueue>();
  q->MarkEditorOpened();
  Feed(*q, 480 * 2 + 50, 48000);
  const uint64_t e = q->publishedEpoch.load();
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

TEST(MeterQueue, LowRateGivesASnapshotPerFrame)
{
  auto q = std::make_unique<MeterQueue>();
  q->MarkEditorOpened();
  Feed(*q, 10, 150);
  auto got = Take(*q);
  ASSERT_EQ(got.size(), 10u);
  for (size_t i = 1; i < got.size(); ++i)
    EXPECT_EQ(got[i].sampleIndex, got[i - 1].sampleIndex + 1);
  // A NaN rate differs from itself: every frame begins an epoch, P is 1.
  Feed(*q, 3, kNaN);
  got = Take(*q);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].epoch, got[0].epoch + 1);
}

TEST(MeterQueue, FullRingDropsNewSnapshotsAndResumes)
{
  auto q = std::make_unique<MeterQueue>();
  q->MarkEditorOpened();
  Feed(*q, 480 * 512);
  EXPECT_EQ(q->writeIndex.load(), 512u);
  // Ring full: the next periods are dropped, nothing overwritten.
  Feed(*q, 480 * 3 + 10, 48000, 0.9, 0.9, 9.0);
  EXPECT_EQ(q->writeIndex.load(), 512u);
  EXPECT_EQ(q->ring[0].sampleIndex, 480u);
  EXPECT_EQ(q->ring[511].sampleIndex, 480u * 512);
  EXPECT_EQ(q->pendingCount, 10);  // accumulators restarted after each drop
  // One slot read: the next full period is pushed into it.
  const MeterSnapshot first = q->ring[0];
  q->readIndex.store(1, std::memory_order_release);
  EXPECT_EQ(first.sampleIndex, 480u);
  Feed(*q, 470, 48000, 0.1, 0.1, 1.0);
  EXPECT_EQ(q->writeIndex.load(), 513u);
  const MeterSnapshot& s = q->ring[512 & 511];
  EXPECT_EQ(s.sampleIndex, 480u * 516);  // the gap shows in sampleIndex
  EXPECT_EQ(s.inputPeak, 0.9);
  EXPECT_EQ(s.gainReductionDb, 9.0);
  Feed(*q, 480);
  EXPECT_EQ(q->writeIndex.load(), 513u);  // full again
}

}  // namespace
