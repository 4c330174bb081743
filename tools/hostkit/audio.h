#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "framework/clap/clap.h"

namespace hostkit {

enum class ESampleSize { F32, F64 };

// Planar audio, one vector per channel.
using Signal = std::vector<std::vector<double>>;

// The audio side of one process call: one input and one output port of the same channel count,
// with 32-bit or 64-bit samples, either in separate buffers or in place (output pointers equal to the
// input pointers, as a host may hand them). Storage is allocated once, in the constructor.
class AudioIO {
public:
    AudioIO(uint32_t channels, uint32_t capacity, ESampleSize size, bool inPlace = false);
    AudioIO(const AudioIO&) = delete;
    AudioIO& operator=(const AudioIO&) = delete;

    uint32_t Channels() const { return channels; }
    uint32_t Capacity() const { return capacity; }
    ESampleSize SampleSize() const { return size; }
    bool InPlace() const { return inPlace; }

    // Writes samples into input channel ch from frame 0 on (converted to the buffer's sample size).
    void SetInput(uint32_t ch, std::span<const double> samples);
    void FillInput(double value);
    // The first `frames` samples of output channel ch, widened to double.
    std::vector<double> Output(uint32_t ch, uint32_t frames) const;
    // Fills every output sample with a value that no plug-in computes by accident, so that a test
    // can see which samples a call left unwritten.
    void PoisonOutput();

    const clap_audio_buffer_t* Inputs() const { return &in; }
    clap_audio_buffer_t* Outputs() { return &out; }

private:
    uint32_t channels;
    uint32_t capacity;
    ESampleSize size;
    bool inPlace;
    std::vector<std::vector<float>> in32, out32;
    std::vector<std::vector<double>> in64, out64;
    std::vector<float*> inPtr32, outPtr32;
    std::vector<double*> inPtr64, outPtr64;
    clap_audio_buffer_t in{};
    clap_audio_buffer_t out{};
};

}  // namespace hostkit
