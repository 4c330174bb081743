#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/clap/clap.h"

namespace hostkit {

// The header of an event of `size` bytes at sample `time`, with no flags.
clap_event_header_t Header(uint32_t size, uint32_t time, uint16_t space, uint16_t type);

// A host's input event list, built on the main thread before the call that reads it. Events are
// delivered in the order they were added (hosts sort by time; tests may deliberately not).
// Reading through clap() allocates nothing, so it is safe on a real-time thread.
class InputEvents {
public:
    InputEvents();
    InputEvents(const InputEvents&) = delete;
    InputEvents& operator=(const InputEvents&) = delete;

    InputEvents& ParamValue(clap_id id, double value, uint32_t time = 0, uint16_t space = CLAP_CORE_EVENT_SPACE_ID);
    InputEvents& GestureBegin(clap_id id, uint32_t time = 0);
    InputEvents& GestureEnd(clap_id id, uint32_t time = 0);
    // Any header at all, padded with zeros up to size (at least the header itself).
    InputEvents& Raw(uint16_t type, uint32_t time, uint16_t space, uint32_t size = sizeof(clap_event_header_t));
    void Clear();

    uint32_t size() const { return static_cast<uint32_t>(offsets.size()); }
    const clap_event_header_t* Get(uint32_t index) const;
    const clap_input_events_t* Clap() const { return &list; }

private:
    void* Append(uint32_t size);

    std::vector<uint64_t> storage;  // 8-byte units keep every event aligned
    std::vector<size_t> offsets;
    clap_input_events_t list{};
};

// Collects what the plug-in pushes, into storage reserved up front: try_push never allocates and
// refuses events once the reserve is full.
class OutputEvents {
public:
    explicit OutputEvents(size_t capacityBytes = 64 * 1024, size_t maxEvents = 1024);
    OutputEvents(const OutputEvents&) = delete;
    OutputEvents& operator=(const OutputEvents&) = delete;

    const clap_output_events_t* Clap() const { return &list; }
    uint32_t size() const { return static_cast<uint32_t>(count); }
    const clap_event_header_t* Get(uint32_t index) const;
    size_t Refused() const { return refused; }
    void Clear();

    // The parameter value events among the collected ones.
    std::vector<clap_event_param_value_t> ParamValues() const;

private:
    bool Push(const clap_event_header_t* event);

    std::vector<uint64_t> storage;
    std::vector<size_t> offsets;
    size_t used = 0;  // in 8-byte units
    size_t count = 0;
    size_t refused = 0;
    clap_output_events_t list{};
};

}  // namespace hostkit
