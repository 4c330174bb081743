#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "framework/clap/clap.h"

namespace hostkit {

enum class SampleSize { F32, F64 };

// Planar audio, one vector per channel.
using Signal = std::vector<std::vector<double>>;

// The audio side of one process call: one input and one output port of the same channel count,
// with 32-bit or 64-bit samples, either in separate buffers or in place (output pointers equal to the
// input pointers, as a host may hand them). Storage is allocated once, in the constructor.
class AudioIO {
public:
    AudioIO(uint32_t channels, uint32_t capacity, SampleSize size, bool in_place = false);
    AudioIO(const AudioIO&) = delete;
    AudioIO& operator=(const AudioIO&) = delete;

    uint32_t channels() const { return channels_; }
    uint32_t capacity() const { return capacity_; }
    SampleSize sample_size() const { return size_; }
    bool in_place() const { return inPlace_; }

    // Writes samples into input channel ch from frame 0 on (converted to the buffer's sample size).
    void set_input(uint32_t ch, std::span<const double> samples);
    void fill_input(double value);
    // The first `frames` samples of output channel ch, widened to double.
    std::vector<double> output(uint32_t ch, uint32_t frames) const;
    // Fills every output sample with a value that no plug-in computes by accident, so that a test
    // can see which samples a call left unwritten.
    void poison_output();

    const clap_audio_buffer_t* inputs() const { return &in_; }
    clap_audio_buffer_t* outputs() { return &out_; }

private:
    uint32_t channels_;
    uint32_t capacity_;
    SampleSize size_;
    bool inPlace_;
    std::vector<std::vector<float>> in32_, out32_;
    std::vector<std::vector<double>> in64_, out64_;
    std::vector<float*> inPtr32_, outPtr32_;
    std::vector<double*> inPtr64_, outPtr64_;
    clap_audio_buffer_t in_{};
    clap_audio_buffer_t out_{};
};

}  // namespace hostkit
