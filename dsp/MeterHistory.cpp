/*
 * Drains the queue into a run of records exactly one period apart; a break in that run restarts it
 * at the newer record.
 */
#include "dsp/MeterHistory.h"

#include <cstring>

namespace orvane {

bool DrainMeterQueue(MeterQueue& q, MeterHistory& h) {
    bool changed = false;

    // Stale history: the producer has restarted since the newest record.
    if (h.count > 0 && h.records[h.count - 1].epoch != q.PublishedEpoch()) {
        h.count = 0;
        changed = true;
    }

    for (MeterSnapshot s; q.Pop(s);) {
        // Pop has already freed the slot, so a skipped record is gone for good.
        if (s.editorStamp != q.EditorStamp() || s.epoch != q.PublishedEpoch()) continue;

        int32_t n = h.count;
        if (n > 0) {
            const MeterSnapshot& last = h.records[n - 1];
            if (s.epoch != last.epoch) {
                n = 0;
            } else if (s.sampleIndex != last.sampleIndex + static_cast<uint64_t>(MeterPeriod(s.sampleRate))) {
                // At 48000 Hz a period is 480 frames: a record at 960 continues one at 480, while
                // 1440 starts over.
                n = 0;
            } else if (n == MeterHistory::kCapacity) {
                std::memmove(&h.records[0], &h.records[1], sizeof(MeterSnapshot) * (MeterHistory::kCapacity - 1));
                n = MeterHistory::kCapacity - 1;
            }
        }
        h.records[n] = s;
        h.count = n + 1;
        changed = true;
    }
    return changed;
}

}  // namespace orvane
