#pragma once
// Lock-free single-producer, single-consumer queue of meter snapshots from
// the audio thread to the editor. The producer folds 10 ms of frames into one
// snapshot while an editor is open; every snapshot carries its epoch, editor
// stamp and running sample index so the consumer can drop stale data and see
// gaps.

#include <atomic>
#include <cstdint>

namespace orvane {

// One record of the ring: seven 64-bit fields in a fixed order, so that a record is copied in one
// piece and the history keeps records exactly as they were pushed.
struct MeterSnapshot {
    double inputPeak;        // largest absolute input sample of the period
    uint64_t sampleIndex;    // producer's running frame counter at the push
    uint64_t epoch;          // producer's epoch at the push
    uint64_t editorStamp;    // editor stamp seen while the period accumulated
    double sampleRate;       // host sample rate at the push, as reported
    double outputPeak;       // largest absolute output sample of the period
    double gainReductionDb;  // largest gain reduction of the period, dB, >= 0
};

// Frames per snapshot for a host sample rate: max(1, rate / 100 truncated
// toward zero to a 32-bit integer). A rate whose quotient is not a number or
// does not fit a 32-bit integer gives 1.
inline int32_t MeterPeriod(double rate) {
    const double frames = rate / 100.0;
    if (!(frames >= 1.0 && frames < 2147483648.0)) return 1;
    return static_cast<int32_t>(frames);
}

// The ring is written here rather than shared with the framework's parameter queue: dsp/ depends on
// nothing of the framework, and this ring's producer does more than push (it folds frames into
// periods and stamps each snapshot), so the two share only the index discipline.
class alignas(64) MeterQueue {
public:
    static constexpr uint64_t kRingSize = 512;

    MeterQueue();

    // Producer, once per sample frame on the audio thread: never locks, never
    // waits, drops the snapshot when the ring is full.
    void AddFrame(double inPeak, double outPeak, double grDb, double rate);
    // Producer, for a span of frames: where AddFrame would only count them (no editor listens, and
    // neither the editor stamp nor the rate changed since the last frame), counts them at once and
    // returns true; else counts nothing and returns false, and the frames go through AddFrame.
    bool SkipClosedFrames(int count, double rate);

    // Begins a new epoch and clears the period; called with processing stopped.
    void Restart();

    // Producer, for a queue fed with records another queue made (an editor apart from the audio
    // side): pushes the record with this queue's stamp and epoch, beginning a new epoch here when the
    // record's own epoch changes; false when the ring is full and the record is dropped.
    bool PushRecord(const MeterSnapshot& record);

    // Editor-side stamp writers; each starts a new generation.
    void MarkEditorOpened();
    void MarkEditorClosed();
    void MarkNewGeneration(bool editorOpen);

    // Consumer side (the editor thread).
    // Copies the oldest unread snapshot and releases its slot; false when none is unread.
    bool Pop(MeterSnapshot& out);
    // Snapshots pushed and not yet taken.
    uint64_t Unread() const;
    // Snapshots ever pushed, and ever taken.
    uint64_t Pushed() const { return writeIndex.load(std::memory_order_acquire); }
    uint64_t Taken() const { return readIndex.load(std::memory_order_acquire); }
    // Bit 0: an editor is open; the upper bits count generations.
    uint64_t EditorStamp() const { return editorStamp.load(); }
    // The epoch whose snapshots are current.
    uint64_t PublishedEpoch() const { return publishedEpoch.load(); }

private:
    static constexpr uint64_t kRingMask = kRingSize - 1;

    void BeginEpoch();
    void ClearPeriod();

    MeterSnapshot ring[kRingSize];
    alignas(64) std::atomic<uint64_t> writeIndex{0};  // snapshots pushed; producer writes
    alignas(64) std::atomic<uint64_t> readIndex{0};   // snapshots taken; consumer writes
    std::atomic<uint64_t> editorStamp{0};             // editor side writes
    std::atomic<uint64_t> publishedEpoch{1};          // producer's current epoch

    // Audio thread only.
    uint64_t sampleCounter = 0;
    uint64_t epoch = 1;
    uint64_t lastEditorStamp = 0;
    int32_t pendingCount = 0;
    double maxInput = 0.0;
    double maxOutput = 0.0;
    double maxGainReductionDb = 0.0;
    double lastSampleRate = 0.0;
    uint64_t lastRecordEpoch = 0;
};

}  // namespace orvane
