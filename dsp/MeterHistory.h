#pragma once
// The editor-side envelope history: up to 400 meter snapshots (four seconds
// of 10 ms periods), oldest first, and the consumer that drains the meter
// queue into it.

#include <cstdint>

#include "dsp/MeterQueue.h"

namespace orvane {

struct MeterHistory {
    static constexpr int32_t kCapacity = 400;
    MeterSnapshot records[kCapacity];
    int32_t count = 0;
};

// The consumer's half of an idle tick, on the editor thread (the queue's only
// consumer): empties the history when its newest record belongs to a stale
// epoch, then drains every snapshot from the queue, keeping those of the
// current editor stamp and epoch and restarting the history at an epoch
// change or a sampleIndex gap. Returns whether the history changed.
// Allocates nothing.
bool DrainMeterQueue(MeterQueue& q, MeterHistory& h);

}  // namespace orvane
