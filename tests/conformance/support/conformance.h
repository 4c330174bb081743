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

namespace orvane_test {

inline constexpr const char* kPluginId = "org.Halvendt.Orvane";

// Scanners offer no host extension at all; full hosts offer every one.
enum class EHostKind { Bare, Full };
inline constexpr EHostKind kHostKinds[] = {EHostKind::Bare, EHostKind::Full};
hostkit::HostConfig HostConfig(EHostKind kind);
const char* HostName(EHostKind kind);
void PrintTo(EHostKind kind, std::ostream* os);

// The library stays loaded while any holder lives; the last holder's release deinitialises and
// unloads it, so a test that scans the library by hand starts from an unloaded one.
std::shared_ptr<hostkit::Library> SharedLibrary();

// A host's input event list holding copies of arbitrary events, in the order they were added.
// Reading it allocates nothing.
class EventList {
public:
    EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    EventList& Add(const clap_event_header_t& event);
    EventList& Param(clap_id id, double value, uint32_t time, uint16_t space = CLAP_CORE_EVENT_SPACE_ID,
                     void* cookie = nullptr);
    void Clear();
    uint32_t size() const { return static_cast<uint32_t>(offsets.size()); }
    const clap_input_events_t* Clap() const { return &list; }

private:
    std::vector<uint64_t> storage;
    std::vector<size_t> offsets;
    clap_input_events_t list{};
};

// One instance, created and initialised on a host of its own.
class Plugin {
public:
    explicit Plugin(EHostKind kind = EHostKind::Full);

    // Selects mono (1) or stereo (2) ports, activates and starts processing.
    void Start(uint32_t channels, double rate, uint32_t maxFrames);

    const clap_plugin_t* Clap() const { return inst.Clap(); }
    const clap_plugin_params_t& Params() const;
    uint32_t ParamCount() const { return Params().count(Clap()); }
    clap_param_info_t Info(uint32_t index) const;
    // get_value of every parameter, in index order.
    std::vector<double> Values() const;
    // A parameter flush with these events; what the plug-in sends back is dropped.
    void Flush(const EventList& events);

    std::shared_ptr<hostkit::Library> library;
    hostkit::TestHost host;
    hostkit::Instance inst;

private:
    hostkit::OutputEvents discard;
};

// Deterministic, so that a failure repeats.
class Rng {
public:
    explicit Rng(uint64_t seed) : gen(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
    uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(gen); }
    uint64_t Bits() { return gen(); }
    std::vector<double> Noise(size_t frames, double amplitude = 1.0);
    std::vector<uint8_t> Bytes(size_t count);

private:
    std::mt19937_64 gen;
};

clap_event_header_t Header(uint16_t type, uint32_t size, uint32_t time, uint16_t space = CLAP_CORE_EVENT_SPACE_ID);

}  // namespace orvane_test
