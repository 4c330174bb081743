#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/clap/clap.h"

namespace hostkit {

// The header of an event of `size` bytes at sample `time`, with no flags.
clap_event_header_t header(uint32_t size, uint32_t time, uint16_t space, uint16_t type);

// A host's input event list, built on the main thread before the call that reads it. Events are
// delivered in the order they were added (hosts sort by time; tests may deliberately not).
// Reading through clap() allocates nothing, so it is safe on a real-time thread.
class InputEvents {
public:
    InputEvents();
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    InputEvents& param_value(clap_id id, double value, uint32_t time = 0, uint16_t space = CLAP_CORE_EVENT_SPACE_ID);
    InputEvents& gesture_begin(clap_id id, uint32_t time = 0);
    InputEvents& gesture_end(clap_id id, uint32_t time = 0);
    // Any header at all, padded with zeros up to size (at least the header itself).
    InputEvents& raw(uint16_t type, uint32_t time, uint16_t space, uint32_t size = sizeof(clap_event_header_t));
    void clear();

    uint32_t size() const { return static_cast<uint32_t>(offsets_.size()); }
    const clap_event_header_t* get(uint32_t index) const;
    const clap_input_events_t* clap() const { return &list_; }

private:
    void* append(uint32_t size);

    std::vector<uint64_t> storage_;  // 8-byte units keep every event aligned
    std::vector<size_t> offsets_;
    clap_input_events_t list_{};
};

// Collects what the plug-in pushes, into storage reserved up front: try_push never allocates and
// refuses events once the reserve is full.
class OutputEvents {
public:
    explicit OutputEvents(size_t capacity_bytes = 64 * 1024, size_t max_events = 1024);
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    const clap_output_events_t* clap() const { return &list_; }
    uint32_t size() const { return static_cast<uint32_t>(count_); }
    const clap_event_header_t* get(uint32_t index) const;
    size_t refused() const { return refused_; }
    void clear();

    // The parameter value events among the collected ones.
    std::vector<clap_event_param_value_t> param_values() const;

private:
    bool push(const clap_event_header_t* event);

    std::vector<uint64_t> storage_;
    std::vector<size_t> offsets_;
    size_t used_ = 0;  // in 8-byte units
    size_t count_ = 0;
    size_t refused_ = 0;
    clap_output_events_t list_{};
};

}  // namespace hostkit
