#pragma once
// What the conformance checks share: the two hosts every core check runs against, the plug-in
// library loaded once while anything uses it, one instance on its own host, a deterministic random
// source and an input event list that can hold any event a host might send.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hostkit/hostkit.h"

namespace conf {

inline constexpr const char* kPluginId = "org.Halvendt.Orvane";

// Scanners offer no host extension at all; full hosts offer every one.
enum class HostKind { Bare, Full };
inline constexpr HostKind kHostKinds[] = {HostKind::Bare, HostKind::Full};
hostkit::HostConfig host_config(HostKind kind);
const char* host_name(HostKind kind);
void PrintTo(HostKind kind, std::ostream* os);

// The library stays loaded while any holder lives; the last holder's release deinitialises and
// unloads it, so a test that scans the library by hand starts from an unloaded one.
std::shared_ptr<hostkit::Library> shared_library();

// A host's input event list holding copies of arbitrary events, in the order they were added.
// Reading it allocates nothing.
class EventList {
public:
    EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    EventList& add(const clap_event_header_t& event);
    EventList& param(clap_id id, double value, uint32_t time, uint16_t space = CLAP_CORE_EVENT_SPACE_ID,
                     void* cookie = nullptr);
    void clear();
    uint32_t size() const { return static_cast<uint32_t>(offsets_.size()); }
    const clap_input_events_t* clap() const { return &list_; }

private:
    std::vector<uint64_t> storage_;
    std::vector<size_t> offsets_;
    clap_input_events_t list_{};
};

// One instance, created and initialised on a host of its own.
class Plugin {
public:
    explicit Plugin(HostKind kind = HostKind::Full);

    // Selects mono (1) or stereo (2) ports, activates and starts processing.
    void start(uint32_t channels, double rate, uint32_t max_frames);

    const clap_plugin_t* clap() const { return inst.clap(); }
    const clap_plugin_params_t& params() const;
    uint32_t param_count() const { return params().count(clap()); }
    clap_param_info_t info(uint32_t index) const;
    // get_value of every parameter, in index order.
    std::vector<double> values() const;
    // A parameter flush with these events; what the plug-in sends back is dropped.
    void flush(const EventList& events);

    std::shared_ptr<hostkit::Library> library;
    hostkit::TestHost host;
    hostkit::Instance inst;

private:
    hostkit::OutputEvents discard_;
};

// Deterministic, so that a failure repeats.
class Rng {
public:
    explicit Rng(uint64_t seed) : gen_(seed) {}
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(gen_); }
    uint64_t bits() { return gen_(); }
    std::vector<double> noise(size_t frames, double amplitude = 1.0);
    std::vector<uint8_t> bytes(size_t count);

private:
    std::mt19937_64 gen_;
};

clap_event_header_t header(uint16_t type, uint32_t size, uint32_t time, uint16_t space = CLAP_CORE_EVENT_SPACE_ID);

}  // namespace conf
