#pragma once
#include <atomic>
#include <cstdint>

#include "plugin/Parameters.h"

// The parameter changes of one sample frame, in the parameters' own units.
struct ParamEvent {
    uint16_t flags = 0;  // bit i: values[i] holds a new value for parameter i
    double values[kNumParams] = {};
};

// A complete parameter set handed from the state-restore hook to the audio thread. The writer makes
// sequence odd while it stores; the reader accepts a copy only if sequence was even and unchanged.
struct PublishedParams {
    std::atomic<double> values[kNumParams] = {};
    std::atomic<uint64_t> sequence{0};
    uint64_t lastSequence = 0;  // audio thread and OnReset only

    void Publish(const double (&newValues)[kNumParams]) {
        sequence.fetch_add(1);
        for (int i = 0; i < kNumParams; ++i) values[i].store(newValues[i]);
        sequence.fetch_add(1);
    }

    // Copies a set published since the last one taken; false if none, or if a write was in progress.
    bool TryTake(double (&out)[kNumParams]) {
        const uint64_t s = sequence.load();
        if ((s & 1) != 0 || s == lastSequence) return false;
        double copy[kNumParams];
        for (int i = 0; i < kNumParams; ++i) copy[i] = values[i].load();
        if (sequence.load() != s) return false;
        for (int i = 0; i < kNumParams; ++i) out[i] = copy[i];
        lastSequence = s;
        return true;
    }
};
