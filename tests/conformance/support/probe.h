#pragma once
// The audio side of process calls, with every check a host can make of a single call:
//   - every output sample of every channel is written (outputs are filled with a marker first);
//   - nothing is written before or past the block (guard samples around and after it);
//   - out of place, the inputs are unchanged; the buffer and channel pointers are unchanged;
//   - no output is NaN, infinite or subnormal (once told that the plug-in is bypassed, a subnormal
//     equal to its input sample is allowed: a bypass passes every input through as it is);
//   - output events lie inside the block, in time order;
//   - a constant-mask bit, if set, marks a channel that is really constant.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "conformance.h"

namespace orvane_test {

struct Layout {
    uint32_t channels;
    hostkit::ESampleSize size;
    bool in_place;
};
std::string LayoutName(const Layout& layout);
void PrintTo(const Layout& layout, std::ostream* os);
inline constexpr Layout kLayouts[] = {
    {1, hostkit::ESampleSize::F32, false}, {1, hostkit::ESampleSize::F32, true},  {1, hostkit::ESampleSize::F64, false},
    {1, hostkit::ESampleSize::F64, true},  {2, hostkit::ESampleSize::F32, false}, {2, hostkit::ESampleSize::F32, true},
    {2, hostkit::ESampleSize::F64, false}, {2, hostkit::ESampleSize::F64, true},
};

// What one process call did, and everything it did wrong.
struct CallResult {
    clap_process_status status = CLAP_PROCESS_ERROR;
    std::vector<std::string> problems;
};
::testing::AssertionResult Clean(const CallResult& result);

class Probe {
public:
    static constexpr uint32_t kGuard = 16;

    Probe(Layout layout, uint32_t capacity);
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    const Layout& GetLayout() const { return layout; }
    void SetBypassed(bool on) { bypassed = on; }
    uint32_t Capacity() const { return capacity; }

    // The input of the next calls, from frame 0, rounded to the sample size.
    void SetInput(uint32_t ch, std::span<const double> samples);
    void SetInput(const hostkit::Signal& channels);

    CallResult Process(const clap_plugin_t* plugin, uint32_t frames, const clap_input_events_t* events = nullptr,
                       const clap_event_transport_t* transport = nullptr);

    // Output of the last call, widened to double.
    std::vector<double> Output(uint32_t ch, uint32_t frames) const;
    const hostkit::OutputEvents& OutEvents() const { return outEvents; }

private:
    template <class T>
    void Prepare(std::vector<std::vector<T>>& inChannels, std::vector<std::vector<T>>& outChannels, uint32_t frames);
    template <class T>
    void Examine(const std::vector<std::vector<T>>& inChannels, const std::vector<std::vector<T>>& outChannels,
                 uint32_t frames, std::vector<std::string>& problems) const;

    Layout layout;
    uint32_t capacity;
    std::vector<std::vector<double>> input;  // what the next call's inputs hold, already rounded
    // Per channel: kGuard samples, capacity samples, kGuard samples.
    std::vector<std::vector<float>> in32, out32;
    std::vector<std::vector<double>> in64, out64;
    std::vector<float*> inPtr32, outPtr32;
    std::vector<double*> inPtr64, outPtr64;
    clap_audio_buffer_t in{};
    clap_audio_buffer_t out{};
    bool bypassed = false;
    int64_t steadyTime = 0;
    hostkit::OutputEvents outEvents;
    EventList noEvents;
};

// Runs `input` through the plug-in in blocks of the given sizes (cycled until the input ends) and
// returns the output; stops at the first call with a problem, reported as a test failure.
hostkit::Signal Render(const clap_plugin_t* plugin, Probe& probe, const hostkit::Signal& input,
                       std::span<const uint32_t> blocks);

}  // namespace orvane_test
