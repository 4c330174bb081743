// The idle refresh's metering: what the history records of gain reduction follows what is applied.
#include <gtest/gtest.h>

#include <memory>

#include "editor/EditorIdle.h"

namespace {

// Feeds a period of frames with 10 dB of gain reduction, then refreshes with Active at `active`.
void Period(orvane::MeterQueue& q, orvane::MeterHistory& h, std::atomic<bool>& delta, double active) {
    for (int f = 0; f < orvane::MeterPeriod(48000.0); ++f) q.AddFrame(0.5, 0.2, 10.0, 48000.0);
    orvane_editor::IdleContext c;
    c.deltaHeld = &delta;
    c.queue = &q;
    c.history = &h;
    c.active = active;
    orvane_editor::RefreshEditor(c);
}

TEST(EditorIdle, HistoryRecordsNoGainReductionWhileTheCompressorIsOut) {
    orvane::MeterQueue q;
    q.MarkEditorOpened();
    auto h = std::make_unique<orvane::MeterHistory>();
    std::atomic<bool> delta{false};
    for (int i = 0; i < 3; ++i) Period(q, *h, delta, 1.0);
    for (int i = 0; i < 2; ++i) Period(q, *h, delta, 0.0);
    Period(q, *h, delta, 1.0);
    ASSERT_EQ(h->count, 6);
    const double expected[] = {10.0, 10.0, 10.0, 0.0, 0.0, 10.0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(h->records[i].gainReductionDb, expected[i]) << i;
    EXPECT_EQ(h->records[4].inputPeak, 0.5) << "levels stay as measured";
}

}  // namespace
