#include "probe.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace conf {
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

template <class T>
bool same_bits(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Collects the offenders of one kind in one channel and reports the first and how many.
class Tally {
public:
    explicit Tally(std::string what) : what_(std::move(what)) {}
    void note(int64_t index, double value) {
        if (count_++ == 0) first_ = index, value_ = value;
    }
    void report(std::vector<std::string>& problems) const {
        if (!count_) return;
        std::ostringstream s;
        s << what_ << ": " << count_ << " sample(s), the first at " << first_ << " (value " << value_ << ")";
        problems.push_back(s.str());
    }

private:
    std::string what_;
    size_t count_ = 0;
    int64_t first_ = 0;
    double value_ = 0;
};

std::string channel_text(const char* side, uint32_t c) {
    return std::string(side) + " channel " + std::to_string(c);
}

}  // namespace

std::string layout_name(const Layout& layout) {
    std::string name = layout.channels == 1 ? "Mono" : "Stereo";
    name += layout.size == hostkit::SampleSize::F32 ? "32" : "64";
    name += layout.in_place ? "InPlace" : "OutOfPlace";
    return name;
}

void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout_name(layout);
}

::testing::AssertionResult clean(const CallResult& result) {
    if (result.problems.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string& p : result.problems) failure << "\n  " << p;
    return failure;
}

Probe::Probe(Layout layout, uint32_t capacity)
    : layout_(layout), capacity_(capacity), input_(layout.channels, std::vector<double>(capacity, 0.0)) {
    const size_t length = kGuard + size_t(capacity) + kGuard;
    const uint32_t n = layout.channels;
    if (layout.size == hostkit::SampleSize::F32) {
        in32_.assign(n, std::vector<float>(length));
        if (!layout.in_place) out32_.assign(n, std::vector<float>(length));
        for (uint32_t c = 0; c < n; ++c) {
            inPtr32_.push_back(in32_[c].data() + kGuard);
            outPtr32_.push_back(layout.in_place ? inPtr32_[c] : out32_[c].data() + kGuard);
        }
        in_.data32 = inPtr32_.data();
        out_.data32 = outPtr32_.data();
    } else {
        in64_.assign(n, std::vector<double>(length));
        if (!layout.in_place) out64_.assign(n, std::vector<double>(length));
        for (uint32_t c = 0; c < n; ++c) {
            inPtr64_.push_back(in64_[c].data() + kGuard);
            outPtr64_.push_back(layout.in_place ? inPtr64_[c] : out64_[c].data() + kGuard);
        }
        in_.data64 = inPtr64_.data();
        out_.data64 = outPtr64_.data();
    }
    in_.channel_count = out_.channel_count = n;
}

void Probe::set_input(uint32_t ch, std::span<const double> samples) {
    if (ch >= layout_.channels || samples.size() > capacity_) throw hostkit::Error("Probe::set_input out of range");
    const bool f32 = layout_.size == hostkit::SampleSize::F32;
    std::transform(samples.begin(), samples.end(), input_[ch].begin(),
                   [f32](double v) { return f32 ? double(float(v)) : v; });
}

void Probe::set_input(const hostkit::Signal& channels) {
    for (uint32_t c = 0; c < channels.size(); ++c) set_input(c, channels[c]);
}

template <class T>
void Probe::prepare(std::vector<std::vector<T>>& in, std::vector<std::vector<T>>& out, uint32_t frames) {
    for (uint32_t c = 0; c < layout_.channels; ++c) {
        std::fill(in[c].begin(), in[c].end(), Pattern<T>(true));
        for (uint32_t k = 0; k < frames; ++k) in[c][kGuard + k] = static_cast<T>(input_[c][k]);
        if (!layout_.in_place) {
            std::fill(out[c].begin(), out[c].end(), Pattern<T>(true));
            std::fill_n(out[c].begin() + kGuard, frames, Pattern<T>(false));
        }
    }
}

template <class T>
void Probe::examine(const std::vector<std::vector<T>>& in, const std::vector<std::vector<T>>& out, uint32_t frames,
                    std::vector<std::string>& problems) const {
    for (uint32_t c = 0; c < layout_.channels; ++c) {
        const std::vector<T>& o = layout_.in_place ? in[c] : out[c];
        auto guards = [&](const std::vector<T>& buffer, const std::string& name) {
            Tally before(name + ": written before the block"), after(name + ": written past the block");
            for (uint32_t i = 0; i < kGuard; ++i)
                if (!same_bits(buffer[i], Pattern<T>(true))) before.note(int64_t(i) - kGuard, double(buffer[i]));
            for (size_t i = kGuard + frames; i < buffer.size(); ++i)
                if (!same_bits(buffer[i], Pattern<T>(true))) after.note(int64_t(i) - kGuard, double(buffer[i]));
            before.report(problems);
            after.report(problems);
        };
        guards(in[c], channel_text("input", c));
        if (!layout_.in_place) {
            guards(out[c], channel_text("output", c));
            Tally changed(channel_text("input", c) + ": changed by out-of-place processing");
            for (uint32_t k = 0; k < frames; ++k)
                if (!same_bits(in[c][kGuard + k], static_cast<T>(input_[c][k])))
                    changed.note(k, double(in[c][kGuard + k]));
            changed.report(problems);
        }
        const std::string name = channel_text("output", c);
        Tally unwritten(name + ": not written"), nonFinite(name + ": NaN or infinite"), subnormal(name + ": subnormal");
        for (uint32_t k = 0; k < frames; ++k) {
            const T v = o[kGuard + k];
            if (!layout_.in_place && same_bits(v, Pattern<T>(false)))
                unwritten.note(k, double(v));
            else if (!std::isfinite(v))
                nonFinite.note(k, double(v));
            else if (std::fpclassify(v) == FP_SUBNORMAL && !(bypassed_ && same_bits(v, static_cast<T>(input_[c][k]))))
                subnormal.note(k, double(v));
        }
        unwritten.report(problems);
        nonFinite.report(problems);
        subnormal.report(problems);

        if (out_.constant_mask & (uint64_t(1) << c)) {
            for (uint32_t k = 1; k < frames; ++k)
                if (!same_bits(o[kGuard + k], o[kGuard])) {
                    problems.push_back(name + ": marked constant but sample " + std::to_string(k) + " differs");
                    break;
                }
        }
    }
    if (out_.constant_mask >> layout_.channels)
        problems.push_back("output constant mask marks channels the port does not have");
}

CallResult Probe::process(const clap_plugin_t* plugin, uint32_t frames, const clap_input_events_t* in,
                          const clap_event_transport_t* transport) {
    if (frames > capacity_) throw hostkit::Error("Probe::process: more frames than the buffers hold");
    const bool f32 = layout_.size == hostkit::SampleSize::F32;
    if (f32)
        prepare(in32_, out32_, frames);
    else
        prepare(in64_, out64_, frames);
    in_.constant_mask = 0;
    out_.constant_mask = 0;
    outEvents_.clear();
    const clap_audio_buffer_t inBefore = in_;
    const clap_audio_buffer_t outBefore = out_;
    const std::vector<float*> inPtr32 = inPtr32_, outPtr32 = outPtr32_;
    const std::vector<double*> inPtr64 = inPtr64_, outPtr64 = outPtr64_;

    clap_process_t p{};
    p.steady_time = steadyTime_;
    p.frames_count = frames;
    p.transport = transport;
    p.audio_inputs = &in_;
    p.audio_outputs = &out_;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = in ? in : noEvents_.clap();
    p.out_events = outEvents_.clap();

    CallResult result;
    result.status = plugin->process(plugin, &p);
    steadyTime_ += frames;

    if (result.status < CLAP_PROCESS_CONTINUE || result.status > CLAP_PROCESS_SLEEP)
        result.problems.push_back("process returned status " + std::to_string(result.status));
    if (f32)
        examine(in32_, out32_, frames, result.problems);
    else
        examine(in64_, out64_, frames, result.problems);

    if (std::memcmp(&in_, &inBefore, sizeof in_) != 0) result.problems.push_back("input buffer descriptor changed");
    clap_audio_buffer_t outNow = out_;
    outNow.constant_mask = outBefore.constant_mask;  // the plug-in's to set
    if (std::memcmp(&outNow, &outBefore, sizeof outNow) != 0)
        result.problems.push_back("output buffer descriptor changed");
    if (inPtr32 != inPtr32_ || outPtr32 != outPtr32_ || inPtr64 != inPtr64_ || outPtr64 != outPtr64_)
        result.problems.push_back("channel pointers changed");

    uint32_t lastTime = 0;
    for (uint32_t i = 0; i < outEvents_.size(); ++i) {
        const clap_event_header_t* e = outEvents_.get(i);
        if (e->time >= std::max<uint32_t>(frames, 1))
            result.problems.push_back("output event " + std::to_string(i) + " at time " + std::to_string(e->time) +
                                      " lies outside a block of " + std::to_string(frames));
        if (e->time < lastTime) result.problems.push_back("output event " + std::to_string(i) + " out of time order");
        lastTime = e->time;
    }
    return result;
}

std::vector<double> Probe::output(uint32_t ch, uint32_t frames) const {
    if (ch >= layout_.channels || frames > capacity_) throw hostkit::Error("Probe::output out of range");
    std::vector<double> out(frames);
    if (layout_.size == hostkit::SampleSize::F32)
        std::copy_n(outPtr32_[ch], frames, out.begin());
    else
        std::copy_n(outPtr64_[ch], frames, out.begin());
    return out;
}

hostkit::Signal render(const clap_plugin_t* plugin, Probe& probe, const hostkit::Signal& input,
                       std::span<const uint32_t> blocks) {
    const size_t total = input.empty() ? 0 : input[0].size();
    hostkit::Signal output(input.size());
    size_t pos = 0;
    for (size_t b = 0; pos < total; ++b) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(blocks[b % blocks.size()], total - pos));
        for (uint32_t c = 0; c < input.size(); ++c) probe.set_input(c, std::span(input[c]).subspan(pos, n));
        const CallResult r = probe.process(plugin, n);
        if (!r.problems.empty()) {
            ADD_FAILURE() << "block " << b << " (" << n << " frames from frame " << pos << ")" << clean(r).message();
            return output;
        }
        for (uint32_t c = 0; c < input.size(); ++c) {
            const std::vector<double> out = probe.output(c, n);
            output[c].insert(output[c].end(), out.begin(), out.end());
        }
        pos += n;
    }
    return output;
}

}  // namespace conf
