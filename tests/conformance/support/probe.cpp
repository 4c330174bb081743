/*
 * Runs a plug-in's process call on guarded buffers and lists whatever breaks the rules for audio,
 * buffer descriptors or output events. Input is set first; Process then lays out fresh buffers,
 * calls the plug-in and examines what it left, and Output reads the result. Render repeats that
 * cycle over a long signal cut into blocks. Problems are gathered as text, so one call can report
 * several, and Clean turns them into a test result.
 */
#include "probe.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace orvane_test {
namespace {

// Quiet NaNs with payloads no arithmetic produces: one around the block, one in unwritten outputs.
template <class T>
T Pattern(bool guard);
template <>
float Pattern<float>(bool guard) {
    return std::bit_cast<float>(guard ? 0x7FC06A0Du : 0x7FC00BADu);
}
template <>
double Pattern<double>(bool guard) {
    return std::bit_cast<double>(guard ? 0x7FF800006A0AD000ull : 0x7FF800000BADF00Dull);
}

// Compares representations, because a NaN never equals itself with == and the fill patterns are
// NaNs. It also tells 0.0 from -0.0.
template <class T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Collects the offenders of one kind in one channel and reports the first and how many.
class Tally {
public:
    explicit Tally(std::string what) : what(std::move(what)) {}
    void Note(int64_t index, double sample) {
        if (count++ == 0) first = index, value = sample;
    }
    void Report(std::vector<std::string>& problems) const {
        if (!count) return;
        std::ostringstream s;
        s << what << ": " << count << " sample(s), the first at " << first << " (value " << value << ")";
        problems.push_back(s.str());
    }

private:
    std::string what;
    size_t count = 0;
    int64_t first = 0;
    double value = 0;
};

std::string ChannelText(const char* side, uint32_t c) {
    return std::string(side) + " channel " + std::to_string(c);
}

}  // namespace

// Builds names such as "Stereo32InPlace", made of letters and digits only.
std::string LayoutName(const Layout& layout) {
    std::string name = layout.channels == 1 ? "Mono" : "Stereo";
    name += layout.size == hostkit::ESampleSize::F32 ? "32" : "64";
    name += layout.in_place ? "InPlace" : "OutOfPlace";
    return name;
}

void PrintTo(const Layout& layout, std::ostream* os) {
    *os << LayoutName(layout);
}

::testing::AssertionResult Clean(const CallResult& result) {
    if (result.problems.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string& p : result.problems) failure << "\n  " << p;
    return failure;
}

// Each channel buffer is a guard, the block and another guard, and the plug-in gets a pointer just
// past the first guard. In place, the output pointers are the input pointers and no output buffers
// exist.
Probe::Probe(Layout layout, uint32_t capacity)
    : layout(layout), capacity(capacity), input(layout.channels, std::vector<double>(capacity, 0.0)) {
    const size_t length = kGuard + size_t(capacity) + kGuard;
    const uint32_t n = layout.channels;
    if (layout.size == hostkit::ESampleSize::F32) {
        in32.assign(n, std::vector<float>(length));
        if (!layout.in_place) out32.assign(n, std::vector<float>(length));
        for (uint32_t c = 0; c < n; ++c) {
            inPtr32.push_back(in32[c].data() + kGuard);
            outPtr32.push_back(layout.in_place ? inPtr32[c] : out32[c].data() + kGuard);
        }
        // Taken after the loop, since push_back may move the pointer array. From here on the
        // descriptors point into these vectors, which must not be resized.
        in.data32 = inPtr32.data();
        out.data32 = outPtr32.data();
    } else {
        in64.assign(n, std::vector<double>(length));
        if (!layout.in_place) out64.assign(n, std::vector<double>(length));
        for (uint32_t c = 0; c < n; ++c) {
            inPtr64.push_back(in64[c].data() + kGuard);
            outPtr64.push_back(layout.in_place ? inPtr64[c] : out64[c].data() + kGuard);
        }
        in.data64 = inPtr64.data();
        out.data64 = outPtr64.data();
    }
    in.channel_count = out.channel_count = n;
}

// Copies from the start of the channel; a shorter span leaves the later samples as they were.
void Probe::SetInput(uint32_t ch, std::span<const double> samples) {
    if (ch >= layout.channels || samples.size() > capacity) throw hostkit::Error("Probe::set_input out of range");
    const bool f32 = layout.size == hostkit::ESampleSize::F32;
    // For 32-bit layouts the stored input is rounded to float now, so converting it again in
    // Prepare and Examine gives identical bits. The value 0.1, for example, is kept as the float
    // nearest to it.
    std::transform(samples.begin(), samples.end(), input[ch].begin(),
                   [f32](double v) { return f32 ? double(float(v)) : v; });
}

// Channels absent from the signal keep their earlier input, while one too many throws after the
// others have been set.
void Probe::SetInput(const hostkit::Signal& channels) {
    for (uint32_t c = 0; c < channels.size(); ++c) SetInput(c, channels[c]);
}

template <class T>
void Probe::Prepare(std::vector<std::vector<T>>& inChannels, std::vector<std::vector<T>>& outChannels,
                    uint32_t frames) {
    for (uint32_t c = 0; c < layout.channels; ++c) {
        // The whole buffer gets the guard pattern before the input goes in. With a capacity of 256
        // and 100 frames, samples 100 to 255 are guards too, so an overrun shows even in a short
        // block.
        std::fill(inChannels[c].begin(), inChannels[c].end(), Pattern<T>(true));
        for (uint32_t k = 0; k < frames; ++k) inChannels[c][kGuard + k] = static_cast<T>(input[c][k]);
        if (!layout.in_place) {
            std::fill(outChannels[c].begin(), outChannels[c].end(), Pattern<T>(true));
            // Only separate outputs can carry the unwritten pattern; in place, the same samples
            // must hold the input.
            std::fill_n(outChannels[c].begin() + kGuard, frames, Pattern<T>(false));
        }
    }
}

// Checks every channel against the patterns Prepare laid down, so it relies on the same frame
// count and on input not having changed since.
template <class T>
void Probe::Examine(const std::vector<std::vector<T>>& inChannels, const std::vector<std::vector<T>>& outChannels,
                    uint32_t frames, std::vector<std::string>& problems) const {
    for (uint32_t c = 0; c < layout.channels; ++c) {
        const std::vector<T>& o = layout.in_place ? inChannels[c] : outChannels[c];
        auto guards = [&](const std::vector<T>& buffer, const std::string& name) {
            Tally before(name + ": written before the block"), after(name + ": written past the block");
            // Positions are reported relative to the block: the sample just before it is -1, and
            // the first one past it has the index frames.
            for (uint32_t i = 0; i < kGuard; ++i)
                if (!SameBits(buffer[i], Pattern<T>(true))) before.Note(int64_t(i) - kGuard, double(buffer[i]));
            for (size_t i = kGuard + frames; i < buffer.size(); ++i)
                if (!SameBits(buffer[i], Pattern<T>(true))) after.Note(int64_t(i) - kGuard, double(buffer[i]));
            before.Report(problems);
            after.Report(problems);
        };
        guards(inChannels[c], ChannelText("input", c));
        if (!layout.in_place) {
            guards(outChannels[c], ChannelText("output", c));
            // Out of place, the input must come back bit for bit. In place it is overwritten by
            // the output, so there is nothing to compare.
            Tally changed(ChannelText("input", c) + ": changed by out-of-place processing");
            for (uint32_t k = 0; k < frames; ++k)
                if (!SameBits(inChannels[c][kGuard + k], static_cast<T>(input[c][k])))
                    changed.Note(k, double(inChannels[c][kGuard + k]));
            changed.Report(problems);
        }
        const std::string name = ChannelText("output", c);
        Tally unwritten(name + ": not written"), nonFinite(name + ": NaN or infinite"), subnormal(name + ": subnormal");
        for (uint32_t k = 0; k < frames; ++k) {
            const T v = o[kGuard + k];
            // The unwritten pattern is itself a NaN, so it is tested before isfinite; otherwise
            // untouched samples would be reported as bad output. The chain puts a sample in at
            // most one tally. A subnormal passes only when bypassed is set and it equals the
            // input's bits.
            if (!layout.in_place && SameBits(v, Pattern<T>(false)))
                unwritten.Note(k, double(v));
            else if (!std::isfinite(v))
                nonFinite.Note(k, double(v));
            else if (std::fpclassify(v) == FP_SUBNORMAL && !(bypassed && SameBits(v, static_cast<T>(input[c][k]))))
                subnormal.Note(k, double(v));
        }
        unwritten.Report(problems);
        nonFinite.Report(problems);
        subnormal.Report(problems);

        // Bit c of the mask claims that the whole block of channel c repeats its first sample. One
        // counterexample disproves it, so the search stops there; blocks of zero or one frame
        // cannot fail.
        if (out.constant_mask & (uint64_t(1) << c)) {
            for (uint32_t k = 1; k < frames; ++k)
                if (!SameBits(o[kGuard + k], o[kGuard])) {
                    problems.push_back(name + ": marked constant but sample " + std::to_string(k) + " differs");
                    break;
                }
        }
    }
    // For stereo, shifting by 2 leaves only bits of channels that do not exist, so a non-zero rest
    // is a problem.
    if (out.constant_mask >> layout.channels)
        problems.push_back("output constant mask marks channels the port does not have");
}

CallResult Probe::Process(const clap_plugin_t* plugin, uint32_t frames, const clap_input_events_t* events,
                          const clap_event_transport_t* transport) {
    if (frames > capacity) throw hostkit::Error("Probe::process: more frames than the buffers hold");
    const bool f32 = layout.size == hostkit::ESampleSize::F32;
    if (f32)
        Prepare(in32, out32, frames);
    else
        Prepare(in64, out64, frames);
    // Cleared for every call, as the plug-in may have set the output mask last time. A zero input
    // mask makes no claim that a channel is constant.
    in.constant_mask = 0;
    out.constant_mask = 0;
    outEvents.Clear();
    const clap_audio_buffer_t inBefore = in;
    const clap_audio_buffer_t outBefore = out;
    // The descriptors hold just the address of each pointer array, so their copies would not show
    // a swapped entry; the arrays are therefore saved as well.
    const std::vector<float*> inPtr32Before = inPtr32, outPtr32Before = outPtr32;
    const std::vector<double*> inPtr64Before = inPtr64, outPtr64Before = outPtr64;

    clap_process_t p{};
    p.steady_time = steadyTime;
    p.frames_count = frames;
    p.transport = transport;
    p.audio_inputs = &in;
    p.audio_outputs = &out;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    // CLAP expects an event list even when there are no events, so null becomes an empty one. The
    // transport may stay null, which means a free-running host.
    p.in_events = events ? events : noEvents.Clap();
    p.out_events = outEvents.Clap();

    CallResult result;
    result.status = plugin->process(plugin, &p);
    // The clock moves on by the block length, so successive calls look like one continuous stream.
    steadyTime += frames;

    // CLAP_PROCESS_ERROR lies below CLAP_PROCESS_CONTINUE, so a reported error counts as a problem
    // too.
    if (result.status < CLAP_PROCESS_CONTINUE || result.status > CLAP_PROCESS_SLEEP)
        result.problems.push_back("process returned status " + std::to_string(result.status));
    if (f32)
        Examine(in32, out32, frames, result.problems);
    else
        Examine(in64, out64, frames, result.problems);

    if (std::memcmp(&in, &inBefore, sizeof in) != 0) result.problems.push_back("input buffer descriptor changed");
    clap_audio_buffer_t outNow = out;
    outNow.constant_mask = outBefore.constant_mask;  // the plug-in's to set
    if (std::memcmp(&outNow, &outBefore, sizeof outNow) != 0)
        result.problems.push_back("output buffer descriptor changed");
    if (inPtr32Before != inPtr32 || outPtr32Before != outPtr32 || inPtr64Before != inPtr64 ||
        outPtr64Before != outPtr64)
        result.problems.push_back("channel pointers changed");

    uint32_t lastTime = 0;
    for (uint32_t i = 0; i < outEvents.size(); ++i) {
        const clap_event_header_t* e = outEvents.Get(i);
        // Times run from 0 to frames - 1; a block of zero frames still allows time 0.
        if (e->time >= std::max<uint32_t>(frames, 1))
            result.problems.push_back("output event " + std::to_string(i) + " at time " + std::to_string(e->time) +
                                      " lies outside a block of " + std::to_string(frames));
        if (e->time < lastTime) result.problems.push_back("output event " + std::to_string(i) + " out of time order");
        // Each event is compared with the one before it, not with the latest time so far: 0, 50,
        // 10, 20 gives one problem, at 10. Equal times are in order.
        lastTime = e->time;
    }
    return result;
}

// Reads through the output pointers, which serve both in-place and separate layouts. Ask for no
// more frames than the last call processed, since guard patterns follow them.
std::vector<double> Probe::Output(uint32_t ch, uint32_t frames) const {
    if (ch >= layout.channels || frames > capacity) throw hostkit::Error("Probe::output out of range");
    std::vector<double> samples(frames);
    if (layout.size == hostkit::ESampleSize::F32)
        std::copy_n(outPtr32[ch], frames, samples.begin());
    else
        std::copy_n(outPtr64[ch], frames, samples.begin());
    return samples;
}

// The first channel sets the length, so the others must be at least as long. Block sizes repeat in
// turn, with the last one cut to fit: 1000 frames with sizes 256 and 512 run as 256, 512 and 232.
// At least one size must be non-zero or the loop never advances, and none may exceed the probe's
// capacity.
hostkit::Signal Render(const clap_plugin_t* plugin, Probe& probe, const hostkit::Signal& input,
                       std::span<const uint32_t> blocks) {
    const size_t total = input.empty() ? 0 : input[0].size();
    hostkit::Signal output(input.size());
    size_t pos = 0;
    for (size_t b = 0; pos < total; ++b) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(blocks[b % blocks.size()], total - pos));
        for (uint32_t c = 0; c < input.size(); ++c) probe.SetInput(c, std::span(input[c]).subspan(pos, n));
        const CallResult r = probe.Process(plugin, n);
        if (!r.problems.empty()) {
            ADD_FAILURE() << "block " << b << " (" << n << " frames from frame " << pos << ")" << Clean(r).message();
            // Stops at the first bad block, so the returned signal is shorter than the input; the
            // failure is recorded without ending the test.
            return output;
        }
        for (uint32_t c = 0; c < input.size(); ++c) {
            const std::vector<double> out = probe.Output(c, n);
            output[c].insert(output[c].end(), out.begin(), out.end());
        }
        pos += n;
    }
    return output;
}

}  // namespace orvane_test
