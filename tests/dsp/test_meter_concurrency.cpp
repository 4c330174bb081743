// Two threads on one MeterQueue: the audio-side producer calls AddFrame for
// many periods while the editor-side consumer drains concurrently and moves
// the editor stamp through new generations. Meant for ThreadSanitizer; it
// passes in a normal build too.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#include "dsp/MeterHistory.h"

namespace {

using orvane::DrainMeterQueue;
using orvane::MeterHistory;
using orvane::MeterPeriod;
using orvane::MeterQueue;
using orvane::MeterSnapshot;

// The producer encodes frame number k (the sample index the queue gives that
// frame) in every value, increasing with k, so a snapshot's maxima are the
// values of its last frame: inputPeak == sampleIndex, outputPeak ==
// sampleIndex + 0.5, gainReductionDb == sampleIndex / 4.
double InputFor(uint64_t k) {
    return static_cast<double>(k);
}
double OutputFor(uint64_t k) {
    return static_cast<double>(k) + 0.5;
}
double ReductionFor(uint64_t k) {
    return static_cast<double>(k) * 0.25;
}

bool Consistent(const MeterSnapshot& s) {
    const double index = static_cast<double>(s.sampleIndex);
    return s.inputPeak == index && s.outputPeak == index + 0.5 && s.gainReductionDb == index * 0.25 &&
           (s.sampleRate == 48000.0 || s.sampleRate == 44100.0 || s.sampleRate == 150.0) && (s.editorStamp & 1u) == 1u;
}

// maxUnread: how far the producer may run ahead of the consumer; a small
// value forces the two threads to interleave finely even when the machine
// gives them one core between them.
void RunProducerConsumer(uint64_t totalFrames, int rateSwitchPeriods, uint64_t maxUnread) {
    auto q = std::make_unique<MeterQueue>();
    auto h = std::make_unique<MeterHistory>();
    q->MarkEditorOpened();
    std::atomic<bool> done{false};
    std::atomic<uint64_t> producerStalls{0};

    std::thread producer([&] {
        const double rates[3] = {48000.0, 44100.0, 150.0};
        int rateIndex = 0;
        uint64_t pushesAtRate = 0;
        uint64_t lastWrite = 0;
        for (uint64_t k = 1; k <= totalFrames; ++k) {
            // Keep the ring below full so that no snapshot is dropped: the
            // consumer may then expect exact steps. (The ring never makes the
            // producer wait by itself; this is the test throttling its own feed.)
            while (q->Unread() >= maxUnread) {
                producerStalls.fetch_add(1, std::memory_order_relaxed);
                std::this_thread::yield();
            }
            q->AddFrame(InputFor(k), OutputFor(k), ReductionFor(k), rates[rateIndex]);
            const uint64_t w = q->Pushed();
            if (w != lastWrite) {
                lastWrite = w;
                if (++pushesAtRate == static_cast<uint64_t>(rateSwitchPeriods)) {
                    pushesAtRate = 0;
                    rateIndex = (rateIndex + 1) % 3;
                }
            }
            if (k % 100003 == 0) q->Restart();  // only legal with processing stopped; here it is the producer itself
        }
        done.store(true, std::memory_order_release);
    });

    uint64_t ticks = 0;
    uint64_t inconsistent = 0;
    uint64_t badSteps = 0;
    uint64_t historyChecks = 0;
    uint64_t nextGeneration = 300;
    uint64_t generations = 0;
    for (;;) {
        const bool finished = done.load(std::memory_order_acquire);
        const bool changed = DrainMeterQueue(*q, *h);
        ++ticks;

        // After every change, every record in the history is a consistent
        // snapshot, and within the history (one epoch, no gap) sampleIndex steps
        // exactly P apart.
        if (changed) {
            for (int32_t i = 0; i < h->count; ++i) {
                if (!Consistent(h->records[i])) ++inconsistent;
                if (i > 0) {
                    const MeterSnapshot& a = h->records[i - 1];
                    const MeterSnapshot& b = h->records[i];
                    if (a.epoch != b.epoch || b.sampleIndex != a.sampleIndex + MeterPeriod(b.sampleRate)) ++badSteps;
                }
            }
            ++historyChecks;
        }

        // Now and then the editor side starts a new generation (a state restore,
        // a close and reopen), which the producer turns into a new epoch.
        const uint64_t taken = q->Taken();
        if (taken >= nextGeneration) {
            nextGeneration = taken + 300;
            if (++generations % 4 == 0) {
                q->MarkEditorClosed();
                for (int spin = 0; spin < 1000; ++spin)  // a short while closed
                    (void)q->Pushed();
                q->MarkEditorOpened();
            } else {
                q->MarkNewGeneration(true);
            }
        }
        if (finished) break;
    }
    producer.join();
    DrainMeterQueue(*q, *h);

    std::printf(
        "frames %llu, pushed %llu, consumer ticks %llu, history updates %llu, epochs %llu, "
        "stalls %llu, generations %llu\n",
        static_cast<unsigned long long>(totalFrames), static_cast<unsigned long long>(q->Pushed()),
        static_cast<unsigned long long>(ticks), static_cast<unsigned long long>(historyChecks),
        static_cast<unsigned long long>(q->PublishedEpoch()), static_cast<unsigned long long>(producerStalls.load()),
        static_cast<unsigned long long>(generations));
    EXPECT_EQ(inconsistent, 0u);
    EXPECT_EQ(badSteps, 0u);
    EXPECT_GT(historyChecks, 0u);
    EXPECT_LE(h->count, MeterHistory::kCapacity);
    EXPECT_EQ(q->Taken(), q->Pushed());
    // Snapshots are pushed only while open and never dropped here.
    EXPECT_GT(q->Pushed(), 0u);
}

TEST(MeterQueueConcurrency, ProducerAndConsumerAt48kAnd44k1) {
    RunProducerConsumer(1500000, 200, 16);
    RunProducerConsumer(1000000, 200, MeterQueue::kRingSize - 1);
}

TEST(MeterQueueConcurrency, SnapshotEveryFrameAtLowRate) {
    // Rate switches often, including to 150 Hz where every frame is a period.
    RunProducerConsumer(600000, 50, 16);
}

TEST(MeterQueueConcurrency, AcceptedSnapshotsStepExactlyOnePeriodWithinAnEpoch) {
    // Consumer-side check on the raw stream, unfiltered by the history:
    // verify each epoch's sequence.
    auto q = std::make_unique<MeterQueue>();
    q->MarkEditorOpened();
    std::atomic<bool> done{false};
    constexpr uint64_t kFrames = 2000000;
    std::thread producer([&] {
        for (uint64_t k = 1; k <= kFrames; ++k) {
            while (q->Unread() >= MeterQueue::kRingSize - 1) std::this_thread::yield();
            q->AddFrame(InputFor(k), OutputFor(k), ReductionFor(k), (k / 300000) % 2 ? 44100.0 : 48000.0);
        }
        done.store(true, std::memory_order_release);
    });
    uint64_t received = 0, bad = 0;
    MeterSnapshot previous{};
    bool havePrevious = false;
    for (;;) {
        const bool finished = done.load(std::memory_order_acquire);
        for (MeterSnapshot s; q->Pop(s);) {
            ++received;
            if (!Consistent(s)) ++bad;
            if (havePrevious && s.epoch == previous.epoch &&
                s.sampleIndex != previous.sampleIndex + MeterPeriod(s.sampleRate))
                ++bad;
            if (havePrevious && s.epoch < previous.epoch) ++bad;
            previous = s;
            havePrevious = true;
        }
        if (finished) break;
    }
    producer.join();
    EXPECT_EQ(bad, 0u);
    // Every period pushed: 48 kHz and 44.1 kHz stretches alternate.
    EXPECT_GT(received, kFrames / 481);
    EXPECT_EQ(received, q->Pushed());
}

}  // namespace
