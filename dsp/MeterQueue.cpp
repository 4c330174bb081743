/*
 * Folds frames into peak snapshots and hands them over through a ring whose indices only count up
 * and are masked on access. A changed stamp or rate opens a new epoch before the frame is folded,
 * so no snapshot mixes two settings. The producer fills a slot and then publishes it through
 * writeIndex; the consumer copies it out and then frees it through readIndex.
 */
#include "dsp/MeterQueue.h"

#include <cmath>
#include <cstddef>

#include "dsp/FiniteValue.h"

namespace orvane {

namespace {

double FiniteAbs(double v) {
    return std::fabs(FiniteOrZero(v));
}

double FiniteNonNegative(double v) {
    v = FiniteOrZero(v);
    return v > 0.0 ? v : 0.0;
}

}  // namespace

MeterQueue::MeterQueue() {
    // Producer and consumer indices on cache lines of their own, apart from the ring.
    static_assert(offsetof(MeterQueue, writeIndex) % 64 == 0 && offsetof(MeterQueue, readIndex) % 64 == 0);
    static_assert(offsetof(MeterQueue, readIndex) >= offsetof(MeterQueue, writeIndex) + 64);
    for (MeterSnapshot& s : ring) s = MeterSnapshot{0.0, 0, 0, 0, 48000.0, 0.0, 0.0};
}

void MeterQueue::BeginEpoch() {
    // epoch is the producer's plain copy; the atomic one lets the consumer recognise older records
    // still in the ring.
    epoch += 1;
    publishedEpoch.store(epoch);
    ClearPeriod();
}

void MeterQueue::ClearPeriod() {
    pendingCount = 0;
    maxInput = 0.0;
    maxOutput = 0.0;
    maxGainReductionDb = 0.0;
}

void MeterQueue::AddFrame(double inPeak, double outPeak, double grDb, double rate) {
    sampleCounter += 1;
    const uint64_t s = editorStamp.load();

    if (s != lastEditorStamp || rate != lastSampleRate) {
        BeginEpoch();
        lastSampleRate = rate;
        lastEditorStamp = s;
    }

    // With bit 0 clear the frame has advanced sampleCounter but adds nothing to the period.
    if ((s & 1u) == 0) return;

    const double in = FiniteAbs(inPeak);
    const double out = FiniteAbs(outPeak);
    const double gr = FiniteNonNegative(grDb);
    if (in > maxInput) maxInput = in;
    if (out > maxOutput) maxOutput = out;
    if (gr > maxGainReductionDb) maxGainReductionDb = gr;

    pendingCount += 1;
    if (pendingCount < MeterPeriod(rate)) return;

    const uint64_t w = writeIndex.load(std::memory_order_relaxed);
    const uint64_t r = readIndex.load(std::memory_order_acquire);
    // The unsigned difference is the unread count, so 512 means full. The acquire load above
    // ensures the consumer has finished copying a slot before it is reused.
    if (w - r < kRingSize) {
        ring[w & kRingMask] = MeterSnapshot{maxInput, sampleCounter, epoch, s, rate, maxOutput, maxGainReductionDb};
        writeIndex.store(w + 1, std::memory_order_release);
    }
    ClearPeriod();  // also after a drop: the consumer sees the gap in sampleIndex
}

bool MeterQueue::SkipClosedFrames(int count, double rate) {
    const uint64_t s = editorStamp.load();
    // A changed stamp or rate must go through AddFrame, which begins the epoch.
    if ((s & 1u) != 0 || s != lastEditorStamp || rate != lastSampleRate) return false;
    sampleCounter += static_cast<uint64_t>(count > 0 ? count : 0);
    return true;
}

void MeterQueue::Restart() {
    BeginEpoch();
}

// The record keeps its own sampleIndex and rate, so gaps in the source stay visible. A new source
// epoch takes effect here even if the ring is full and the record is dropped.
bool MeterQueue::PushRecord(const MeterSnapshot& record) {
    if (record.epoch != lastRecordEpoch) {
        lastRecordEpoch = record.epoch;
        BeginEpoch();
    }
    const uint64_t w = writeIndex.load(std::memory_order_relaxed);
    const uint64_t r = readIndex.load(std::memory_order_acquire);
    if (w - r >= kRingSize) return false;
    MeterSnapshot s = record;
    s.inputPeak = FiniteAbs(s.inputPeak);
    s.outputPeak = FiniteAbs(s.outputPeak);
    s.gainReductionDb = FiniteNonNegative(s.gainReductionDb);
    s.epoch = epoch;
    s.editorStamp = editorStamp.load();
    ring[w & kRingMask] = s;
    writeIndex.store(w + 1, std::memory_order_release);
    return true;
}

bool MeterQueue::Pop(MeterSnapshot& out) {
    const uint64_t w = writeIndex.load(std::memory_order_acquire);
    const uint64_t r = readIndex.load(std::memory_order_relaxed);
    if (r == w) return false;
    out = ring[r & kRingMask];
    // Releasing the slot before the copy would let the producer overwrite it mid-read.
    readIndex.store(r + 1, std::memory_order_release);
    return true;
}

uint64_t MeterQueue::Unread() const {
    return writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_relaxed);
}

void MeterQueue::MarkEditorOpened() {
    const uint64_t s = editorStamp.load();
    // Clearing bit 0 and adding 3 advances the generation and leaves the bit set: 0 gives 3, and 3
    // gives 5.
    editorStamp.store((s & ~uint64_t{1}) + 3);
}

void MeterQueue::MarkEditorClosed() {
    const uint64_t s = editorStamp.load();
    // Adding 2 leaves bit 0 clear: 3 gives 4.
    editorStamp.store((s & ~uint64_t{1}) + 2);
}

void MeterQueue::MarkNewGeneration(bool editorOpen) {
    const uint64_t s = editorStamp.load();
    editorStamp.store((s & ~uint64_t{1}) + 2 + (editorOpen ? 1 : 0));
}

}  // namespace orvane
